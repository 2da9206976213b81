// UPDATE: a protected file protected again, in place of its earlier share set.
//
// Swapping the shares one by one in place always passes a moment where
// neither set has enough shares in place (with two of three: a moment where
// neither has two); so both sets stay on disk for the whole swap. Each share folder goes through these
// states, all three together:
//
//   earlier   the earlier folder alone
//   new       the new set made under "<folder>.new" beside it (split, then verified from the device)
//   ready     "<folder>.new" renamed "<folder>.ready": the new set is proven, in every place
//   swapped   the earlier folder renamed "<folder>.old", "<folder>.ready" renamed into its name
//   done      "<folder>.old" removed
//
// A run that ends part way (a kill, a full disk, a failed rename) leaves
// both sets whole on disk; the next update or restore of the file reads the
// marked names and goes on: back to "earlier" while any folder is still
// "new" (the new set was never proven everywhere), forward to "done" once any
// folder has passed "ready" (every folder was then ready). So does a repair,
// before it judges the shares; a check says that the update did not finish.
// A folder that something else put under a share folder's own name
// meanwhile does not stop the swap: it is judged by its bytes and kept aside.
#include "messages/messages.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/log.h"
#include "shareset/folder_contents.h"
#include "shareset/share_set.h"
#include "stages/earlier_folders.h"
#include "stages/narration.h"
#include "stages/set_restores.h"
#include "stages/stages.h"

#include <algorithm>
#include <optional>
#include <string_view>

using share_set::Kind;
using share_set::Mark;
using share_set::ShareSet;

namespace {

// A share folder's marked name: its own with the mark's ending (where the
// limits on a name leave no room for it, its end gives way, the same cut
// every time, so that the next run finds it).
std::string marked(const std::string& folder, Mark mark) {
    return platform::withEndingThatFits(folder, share_set::names::markEnding<char>(mark), true);
}

// Removes a share folder that this run or an earlier one is done with: the
// files of the set in it, then the folder. What else it holds stays, and
// then the folder with it.
Status removeShareFolder(const std::string& folder, const std::string& FileName, int n) {
    auto names = platform::listFolder(folder);
    if (!names) return fail(names.error());
    for (const std::string& entry : *names)
        if (share_set::isOwnFile(entry, FileName, n))
            if (auto s = platform::removeFile(share_set::inFolder(folder, entry)); !s)
                return fail(share_set::inFolder(folder, entry) + ": " + s.error().text);
    if (auto s = platform::removeEmptyFolder(folder); !s) return fail(folder + ": " + s.error().text);
    return platform::flushFolder(share_set::folderOf(folder));
}

// One share folder's names on disk: its own and its three marked ones.
struct Slot {
    int n = 0;
    std::string folder;
    bool earlier = false, fresh = false, ready = false, old = false;

    std::string at(Mark m) const { return marked(folder, m); }
    bool anyMark() const { return fresh || ready || old; }
};

Slot slotAt(const std::string& folder, int n) {
    return {n, folder, platform::exists(folder), platform::exists(marked(folder, Mark::New)),
            platform::exists(marked(folder, Mark::Ready)), platform::exists(marked(folder, Mark::Old))};
}

bool failed(const std::string& what, const Error& e) {
    tellFailedAt("\tWriteFile failure: ", e, what);
    tlog::tool().printf("\tThe replacement is not finished: both the earlier and the new share folders are whole, and "
                        "the next update or restore of the file finishes it");
    return false;
}

// The name a folder keeps that stood where the new set's folder goes: its
// own with ".replaced" appended (".replaced-2", ... where taken), as a
// repair keeps the shares it replaces.
std::string asideName(const std::string& folder) {
    std::string aside = platform::withEndingThatFits(folder, share_set::names::replacedEnding<char>(1), true);
    for (int k = 2; platform::exists(aside) && k < 1000; ++k)
        aside = platform::withEndingThatFits(folder, share_set::names::replacedEnding<char>(k), true);
    return aside;
}

// Where a slot's folder of the new set is while the swap goes on: under its
// ready mark until it is put in place, then under its own name.
std::string newFolderOf(const Slot& s) { return s.ready ? s.at(Mark::Ready) : s.folder; }

// A slot whose own name is taken by a third folder while its earlier folder
// is already aside (.old) and its new one still ready: something made a
// folder there meanwhile (a repair that rebuilt an earlier share, a copy).
// The swap does not stop there: the two folders are judged by their bytes
// against the new set's other folders, the one that restores with them is
// the new set's, and the other is kept under ".replaced", nothing of it
// removed.
bool clearTheWay(Slot& s, const std::vector<Slot>& slots, const std::string& FileName, const share_set::Shape& shape) {
    auto& log = tlog::tool();
    std::vector<std::string> folders;
    for (int n = 1; n <= shape.shares; ++n) {
        const auto other = std::ranges::find_if(slots, [n](const Slot& o) { return o.n == n; });
        // A share folder of the new set that is seen nowhere: a folder of
        // slot s's marks holds no share of another number.
        folders.push_back(other == slots.end() ? s.at(Mark::New) : newFolderOf(*other));
    }
    const auto restoresAt = [&](const std::string& candidate) {
        std::vector<std::string> with = folders;
        with[static_cast<std::size_t>(s.n - 1)] = candidate;
        return shareFolderRestores(ShareSet::inFolderPaths(FileName, with, shape), s.n);
    };
    // The ready folder was proven with the new set: it stays the new set's
    // unless only the folder under the name restores with it.
    const bool ownIsNew = restoresAt(s.folder) && !restoresAt(s.at(Mark::Ready));
    const std::string from = ownIsNew ? s.at(Mark::Ready) : s.folder;
    const std::string aside = asideName(s.folder);
    if (auto r = platform::renameToFree(from, aside); !r) return failed(from, r.error());
    if (ownIsNew) {
        s.ready = false;
        log.printf("\tThe new Share Folder %d is in place already: %s; the one marked ready beside it is kept as %s",
                   {s.n, s.folder, aside});
    } else {
        s.earlier = false;
        log.printf("\tAnother folder stood where the new Share Folder %d goes: it is kept as %s", {s.n, aside});
    }
    return true;
}

// Brings every slot seen to "done" (all ready: the swap may go on) or back
// to "earlier"; slots that cannot be told are left as they are. resuming:
// the marks are an earlier run's, and the entries say so.
bool settle(std::vector<Slot>& slots, const std::string& FileName, const share_set::Shape& shape, bool allSeen,
            bool resuming) {
    auto& log = tlog::tool();
    const bool any = std::ranges::any_of(slots, [](const Slot& s) { return s.anyMark(); });
    if (!any) return true;
    const bool started = std::ranges::any_of(slots, [](const Slot& s) { return s.old || (s.ready && !s.earlier); });
    const bool unproven = std::ranges::any_of(slots, [](const Slot& s) { return s.fresh; });
    const bool allReady = std::ranges::all_of(slots, [](const Slot& s) { return s.ready || !s.anyMark(); });
    if (started || (allSeen && allReady && !unproven)) {
        if (resuming) log.printf("\tFinishing the replacement of the share folders that an earlier run began");
        for (Slot& s : slots) {
            if (!s.ready) continue;
            if (s.earlier && s.old) {
                if (!clearTheWay(s, slots, FileName, shape)) return false;
                if (!s.ready) continue;
            }
            if (s.earlier) {
                if (auto r = platform::renameToFree(s.folder, s.at(Mark::Old)); !r) return failed(s.folder, r.error());
                s.old = true;
            }
            if (auto r = platform::renameToFree(s.at(Mark::Ready), s.folder); !r) return failed(s.at(Mark::Ready), r.error());
            s.ready = false;
            s.earlier = true;
            log.printf("\tPut the new Share Folder %d in place: %s", {s.n, s.folder});
        }
        for (Slot& s : slots) {
            if (!s.old) continue;
            if (auto r = removeShareFolder(s.at(Mark::Old), FileName, s.n); !r) return failed(s.at(Mark::Old), r.error());
            s.old = false;
            log.printf("\tRemoved the earlier Share Folder %d: %s", {s.n, s.folder});
        }
        return true;
    }
    if (!unproven) return true;  // all ready as far as can be seen: nothing to undo, nor to finish yet
    log.printf("\tRemoving the new share folders of a replacement that an earlier run did not finish");
    for (Slot& s : slots) {
        for (Mark m : {Mark::New, Mark::Ready}) {
            if (!(m == Mark::New ? s.fresh : s.ready)) continue;
            if (auto r = removeShareFolder(s.at(m), FileName, s.n); !r) return failed(s.at(m), r.error());
        }
        s.fresh = s.ready = false;
    }
    return true;
}

std::vector<Slot> slotsOf(const ShareSet& set) {
    std::vector<Slot> slots;
    for (int n = 1; n <= set.shares(); ++n) slots.push_back(slotAt(set.folder(n), n));
    return slots;
}

// The name of the file whose share files are in the slots' folders under
// these marks (an empty list: under their own names), or nothing.
std::string nameOfSharesIn(const std::vector<Slot>& slots, std::initializer_list<Mark> marks) {
    for (const Slot& s : slots) {
        std::vector<std::string> folders;
        for (Mark m : marks) folders.push_back(s.at(m));
        if (marks.size() == 0) folders.push_back(s.folder);
        for (const std::string& folder : folders) {
            auto names = platform::listFolder(folder);
            if (!names) continue;
            for (const std::string& e : *names)
                for (Kind kind : {Kind::Key, Kind::File})
                    if (auto name = share_set::fileNameOfShare(e, s.n); name && e == share_set::shareFileName(kind, s.n, *name))
                        return *name;
        }
    }
    return {};
}

// What a replacement left of the set FolderName belongs to: every share
// folder of it that is seen, with its marks, and the file's name; nothing
// when no folder of it stands under a marked name.
struct Marked {
    std::string FileName;
    std::vector<Slot> slots;
    bool allSeen = false;  // a slot for every share number
};

std::optional<Marked> findMarked(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                                 const share_set::Shape& shape) {
    const std::optional<std::string> named = share_set::folderSuffixOf(FolderName);
    if (!named) return std::nullopt;  // the reader says why
    const std::string& suffix = *named;
    if (suffix.find_first_of("/\\") != std::string::npos) return std::nullopt;
    // The share folders beside the one named, and beside each further
    // folder (the share folder of another place, which may itself stand
    // under a marked name just now), or in it.
    // Each folder once, however it is named.
    std::vector<std::string> parents{"."};
    std::vector<platform::FolderPlace> seen;
    if (auto here = platform::folderPlaceOf(".")) seen.push_back(*here);
    for (const std::string& f : furtherFolders)
        for (const std::string& p : {share_set::folderOf(f), f}) {
            const auto place = platform::folderPlaceOf(p);
            if (!place || std::ranges::find(seen, *place) != seen.end()) continue;
            seen.push_back(*place);
            parents.push_back(p);
        }
    // Every share folder of the set that is seen, with its marks, in any of
    // these folders: the state of the whole set decides, not one place's.
    Marked m;
    for (const std::string& parent : parents)
        for (int n = 1; n <= shape.shares; ++n) {
            Slot s = slotAt(share_set::inFolder(parent == "." ? "" : parent, share_set::folderName(n, suffix)), n);
            if (s.earlier || s.anyMark()) m.slots.push_back(s);
        }
    if (std::ranges::none_of(m.slots, [](const Slot& s) { return s.anyMark(); })) return std::nullopt;
    // The file's name: from a share file in a marked folder, else in a
    // folder under its own name; where no folder holds a share file (the
    // marked folders of an update stopped before it wrote any), the name the
    // folder's name spells.
    m.FileName = nameOfSharesIn(m.slots, {Mark::New, Mark::Ready, Mark::Old});
    if (m.FileName.empty()) m.FileName = nameOfSharesIn(m.slots, {});
    if (m.FileName.empty()) m.FileName = share_set::fileNameSpelledBy(suffix);
    if (!share_set::namesAFileHere(m.FileName)) return std::nullopt;
    m.allSeen = true;
    for (int n = 1; n <= shape.shares; ++n)
        m.allSeen = m.allSeen && std::ranges::any_of(m.slots, [n](const Slot& s) { return s.n == n; });
    return m;
}

}  // namespace

std::optional<Replacement> ReplacementToMake(const std::string& FileName, const std::vector<std::string>& places,
                                             const share_set::Shape& shape) {
    auto& log = tlog::tool();
    const auto refuse = [&](const std::string& why) {
        log.joined("\tFolder creation failure: ", Error{why});
        return std::nullopt;
    };
    Replacement r;
    // Without a place for each share folder, or with a name that names no
    // file here, there is no earlier set to replace: the split says what is
    // wrong.
    if ((!places.empty() && places.size() != static_cast<std::size_t>(shape.shares)) ||
        !share_set::namesAFileHere(FileName))
        return r.split = true, r;
    r.set = ShareSet::ofFile(FileName, places, shape);
    std::vector<Slot> slots = slotsOf(r.set);
    if (!settle(slots, FileName, shape, true, true)) return std::nullopt;
    slots = slotsOf(r.set);

    const EarlierFolders earlier = earlierFoldersOf(r.set);
    if (earlier.there.empty()) return r.split = true, r;
    if (!earlier.all) {
        // What a protection that did not finish left holds nothing that
        // restores the file: it goes, and the file is protected as if it
        // had never been there (with all of its folders there, it is
        // replaced as any earlier set is).
        if (earlier.unfinished) {
            for (std::size_t i = 0; i < earlier.there.size(); ++i)
                if (auto s = removeShareFolder(earlier.there[i], FileName, earlier.numbers[i]); !s)
                    return refuse("cannot remove " + s.error().text);
            log.printf("\tRemoved the share folders of a protection of %s that did not finish: %s",
                       {FileName, listed(earlier.there)});
            return r.split = true, r;
        }
        std::vector<std::string> missing;
        for (const Slot& s : slots)
            if (!s.earlier) missing.push_back(s.folder);
        const std::vector<std::string>& there = earlier.there;
        return refuse("only " + listed(there) + " of the earlier share folders " + (there.size() == 1 ? "is" : "are") +
                      " here, not " + listed(missing) +
                      (places.empty() ? ": where share folders were moved, name their " + messages::countWord(shape.shares) +
                                            " places to replace them"
                                      : ": name the places that hold all " + messages::countWord(shape.shares)));
    }
    for (const Slot& s : slots) {
        if (auto f = platform::isFolder(s.folder); !f) return refuse(s.folder + " is not a share folder: " + f.error().text);
        auto names = platform::listFolder(s.folder);
        if (!names) return refuse("cannot read " + s.folder + ": " + names.error().text);
        for (const std::string& entry : *names)
            if (!share_set::isOwnFile(entry, FileName, s.n))
                return refuse(share_set::inFolder(s.folder, entry) + " is not a share of " + FileName +
                              ": an earlier share folder may hold only its shares; move it elsewhere, then update again");
    }
    std::vector<std::string> folders;
    for (int n = 1; n <= r.set.shares(); ++n) folders.push_back(marked(r.set.folder(n), Mark::New));
    r.marked = ShareSet::inFolderPaths(FileName, folders, r.set.shape());
    return r;
}

void DiscardReplacement(const Replacement& r) {
    bool removed = false;
    for (int n = 1; n <= r.set.shares(); ++n) {
        for (Mark m : {Mark::New, Mark::Ready}) {
            const std::string folder = marked(r.set.folder(n), m);
            if (!platform::exists(folder)) continue;
            if (auto s = removeShareFolder(folder, r.set.name(), n); !s)
                tlog::tool().joined("\tCould not remove a new share folder:", s.error());
            removed = true;
        }
    }
    if (removed) tlog::tool().printf("\tThe new share folders were removed: the earlier protection is as it was");
}

bool PutReplacementInPlace(const Replacement& r) {
    auto& log = tlog::tool();
    if (platform::interrupted()) {
        DiscardReplacement(r);
        return tellStopped();
    }
    // Proven in every place first; from here a run that ends part way is
    // finished, not undone, by the next one.
    for (int n = 1; n <= r.set.shares(); ++n)
        if (auto s = platform::renameToFree(marked(r.set.folder(n), Mark::New), marked(r.set.folder(n), Mark::Ready)); !s) {
            // Nothing is swapped yet: the new set goes.
            tellFailedAt("\tWriteFile failure: ", s.error(), marked(r.set.folder(n), Mark::New));
            DiscardReplacement(r);
            return false;
        }
    std::vector<Slot> slots = slotsOf(r.set);
    if (!settle(slots, r.set.name(), r.set.shape(), true, false)) return false;
    log.printf("\tThe share folders hold the file as it is now; the earlier shares are removed");
    log.printf("\tGreat!");
    return true;
}

bool FinishReplacement(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                       const share_set::Shape& shape) {
    std::optional<Marked> m = findMarked(FolderName, furtherFolders, shape);
    if (!m) return true;
    return settle(m->slots, m->FileName, shape, m->allSeen, true);
}

std::optional<std::string> InterruptedReplacement(const std::string& FolderName,
                                                  const std::vector<std::string>& furtherFolders,
                                                  const share_set::Shape& shape) {
    const std::optional<Marked> m = findMarked(FolderName, furtherFolders, shape);
    if (!m) return std::nullopt;
    return m->FileName;
}
