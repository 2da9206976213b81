// REPAIR: a share set with a damaged, copied or lost share made whole again
// without the file ever being restored. The survey judges every share as CHECK
// does; in each kind, every share that is not intact is rebuilt from a group
// of intact shares that passed together (the same polynomials at a fresh
// x-coordinate), staged, flushed and moved into place, and every combination
// (nine, for two of three) is then verified as the split's verification
// does.
//
// A lost file share (every other file share there: two, for two of three)
// is rebuilt in the survey's own pass over a group of them, ahead of their
// verdict: they are read once for judging and rebuilding, and once more by
// the verification. Whatever keeps the share made ahead from being the one
// the repair would make (a verdict against its group, a failure on the way)
// drops it, and the repair goes on as if it had never been made.
//
// Nothing is destroyed: a share file that is replaced keeps its bytes under
// its own name with ".replaced" appended, in case it was the share of another
// protection mistaken for a damaged one. An intact share is never touched.
// What can be known before writing is checked before writing: that each
// rebuilt share goes into a folder of its own, that a share folder made again
// for a set kept apart goes only where its place is named, and that each
// disk has room for what goes there beside the share it replaces. An update
// of the file that did not finish is finished first, so that no share of the
// earlier set is rebuilt under a share folder's own name.
#include "crypto/crypto.h"
#include "core/shamir.h"
#include "messages/messages.h"
#include "messages/variables.h"
#include "passes/rebuild_pass.h"
#include "passes/staged_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"
#include "shareset/share_reader.h"
#include "stages/narration.h"
#include "stages/stages.h"
#include "stages/survey.h"
#include "stages/verification.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace shares;
using share_set::Group;
using share_set::Kind;
using share_set::ShareSet;

namespace {

// A file share is rebuilt from as many as restore the set: its pass reads
// that many shares' worth.
unsigned rebuildPasses(const share_set::Shape& shape) { return static_cast<unsigned>(shape.threshold); }

// One share to rebuild: kind 0 for a key share, 1 for a file share; slot n - 1.
struct Rebuild {
    int kind;
    int share;
    int group;  // a group of intact shares of its kind that passed together: it is made from them
    std::uint8_t x = 0;
    StagedFile staged;
};

Kind kindOf(int kind) { return kind == 0 ? Kind::Key : Kind::File; }

// "File Share 3: <path>", for the entries that say where something failed.
std::string shareAt(int kind, int share, const std::string& path) {
    return std::string(messages::kKindWords[kind]) + " Share " + std::to_string(share + 1) + ": " + path;
}

// A fresh x-coordinate for a share rebuilt beside shares at `taken`: any but
// theirs (and 0, which is no share's).
Result<std::uint8_t> freshX(const std::vector<std::uint8_t>& taken) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint8_t x = 0;
        if (auto s = crypto::randomBytes(ByteSpan(&x, 1)); !s) return fail(s.error());
        if (x != 0 && std::ranges::find(taken, x) == taken.end()) return x;
    }
    return fail("the random source gave no usable x-coordinate");
}

// The name a replaced share keeps: its own with ".replaced" appended, or
// ".replaced-2" and on, where that is taken; where the system's limits leave
// no room for the ending, the end of the share's name gives way, so that
// every share that could be written can be replaced.
std::string asideName(const std::string& path) {
    std::string aside = platform::withEndingThatFits(path, ".replaced", false);
    for (int n = 2; platform::exists(aside) && n < 1000; ++n)
        aside = platform::withEndingThatFits(path, ".replaced-" + std::to_string(n), false);
    return aside;
}

// "1.5 MB", for sizes a user reads.
std::string shownSize(std::uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    const char* units[] = {"kB", "MB", "GB", "TB"};
    double v = static_cast<double>(bytes) / 1000;
    std::size_t u = 0;
    while (v >= 1000 && u + 1 < std::size(units)) v /= 1000, ++u;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
    return text;
}

const Group& groupOf(const ShareSet& set, int g) { return set.groups()[static_cast<std::size_t>(g)]; }

// A group of intact shares of a kind that passed together, or -1.
int goodGroup(const Survey& survey, int kind) {
    const KindJudgements& judged = survey.judged[kind];
    const std::vector<Group>& groups = survey.set.groups();
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (survey.groupPasses[kind][g] && std::ranges::all_of(groups[g], [&](int slot) {
                return judged[static_cast<std::size_t>(slot)].state == ShareState::Intact;
            }))
            return static_cast<int>(g);
    return -1;
}

// "Key Share 1 and Key Share 2", or "Key Shares 1, 2 and 3": the shares a
// rebuilt share is made from.
std::string groupWords(int kind, const Group& group) {
    const std::string word = messages::kKindWords[kind];
    if (group.size() == 2)
        return word + " Share " + std::to_string(group[0] + 1) + " and " + word + " Share " + std::to_string(group[1] + 1);
    std::vector<std::string> numbers;
    for (int slot : group) numbers.push_back(std::to_string(slot + 1));
    return word + " Shares " + listed(numbers);
}

// The file share made in the survey's pass, before the verdict on the group
// it is made from.
struct MadeAhead {
    int share = -1;
    int group = -1;
    std::uint8_t x = 0;
    StagedFile staged;
};

// Whether the one lost file share of a set with every other file share left
// can be made in the survey's pass, and then the request: from the first
// group of the shares left, and only where what the repair checks before
// writing already holds (the share's folder is there, a folder of its own,
// with room for the share), so that making it ahead writes nothing the
// repair would not.
std::optional<group_pass::RebuildJob> planAhead(const ShareSet& set, const Found& found, MadeAhead& ahead) {
    std::vector<int> there;
    int lost = -1;
    for (int i = 0; i < set.shares(); ++i) {
        const auto& f = found.files[static_cast<std::size_t>(i)];
        if (f && f->x)
            there.push_back(i);
        else if (!f)
            lost = i;
    }
    if (static_cast<int>(there.size()) != set.shares() - 1 || lost < 0) return std::nullopt;
    const std::vector<Group>& groups = set.groups();
    const auto from = std::ranges::find_if(groups, [&](const Group& g) { return !share_set::holds(g, lost); });
    if (from == groups.end()) return std::nullopt;
    std::vector<const FileShare*> sources;
    Bytes xs;
    for (int slot : *from) {
        const FileShare& s = *found.files[static_cast<std::size_t>(slot)];
        if (std::ranges::find(xs, *s.x) != xs.end() || s.size != found.files[static_cast<std::size_t>((*from)[0])]->size ||
            s.size < shamir::ShareOverhead)
            return std::nullopt;
        xs.push_back(*s.x);
        sources.push_back(&s);
    }
    const std::uint64_t shareSize = sources.front()->size;
    const std::string path = set.filePath(lost + 1);
    const std::string folder = share_set::folderOf(path);
    if (!platform::folderPlaceOf(folder) || !platform::isFolder(folder)) return std::nullopt;
    // A folder that is another share folder too gets no share (the repair
    // refuses it, foldersOfTheirOwn).
    for (const auto& [i, k] : foldersAsOne(set))
        if (i == lost || k == lost) return std::nullopt;
    // Room for the share and the small key shares a repair may write beside.
    constexpr std::uint64_t kMargin = 1 << 20;
    auto free = platform::freeSpaceIn(folder);
    if (!free || *free < shareSize + kMargin) return std::nullopt;
    unsigned perm = share_set::kFilePermissions;
    for (const FileShare* s : sources) {
        auto bits = s->file.permissions();
        if (!bits) return std::nullopt;
        perm &= *bits;
    }
    auto x = freshX(xs);
    if (!x) return std::nullopt;
    auto staged = StagedFile::create(path, share_set::filePermissionsFor(perm), true);
    if (!staged) return std::nullopt;
    ahead = MadeAhead{lost, static_cast<int>(from - groups.begin()), *x, std::move(*staged)};
    return group_pass::RebuildJob{ahead.group, ahead.x, &ahead.staged};
}

class Repair {
public:
    Repair(const Survey& survey, MadeAhead& ahead, const std::vector<std::string>& repairTo)
        : survey_(survey), set_(survey.set), ahead_(ahead), repairTo_(repairTo) {}

    RepairResult run();

private:
    bool plan();
    // A share folder to make again: its number and where it would be made.
    struct Remade {
        int n;
        std::string folder;
    };
    std::vector<Remade> foldersToMake() const;
    bool placeRemadeFolders();
    bool keptApartFromTheOthers(const std::vector<Remade>& remade);
    bool foldersOfTheirOwn();
    bool roomForEach();
    bool makeFolders();
    bool stage(Rebuild& r);
    bool place(Rebuild& r);
    void undoFolders();
    std::string pathOf(const Rebuild& r) const { return set_.path(kindOf(r.kind), r.share + 1); }
    std::uint64_t sizeOf(const Rebuild& r) const {
        return r.kind == 0 ? survey_.keyShares[static_cast<std::size_t>(groupOf(set_, r.group)[0])]->size()
                           : survey_.fileShareSize;
    }
    // What all the key shares of a group let read.
    unsigned keyPermissionsOf(const Group& group) const {
        unsigned bits = ~0u;
        for (int slot : group) bits &= survey_.keyPermissions[static_cast<std::size_t>(slot)];
        return bits;
    }

    bool usesAhead(const Rebuild& r) const { return useAhead_ && r.kind == 1 && r.share == ahead_.share; }

    const Survey& survey_;
    // The set as found, with the share folders made again where they go.
    ShareSet set_;
    MadeAhead& ahead_;
    const std::vector<std::string>& repairTo_;
    bool useAhead_ = false;  // the file share made in the survey's pass is the one to place
    std::vector<Rebuild> jobs_;
    std::vector<std::string> madeFolders_;
};

// The shares to rebuild: in a kind that is not all intact, every share that
// is not intact, each from a group of intact shares that passed together.
bool Repair::plan() {
    for (int kind = 0; kind < 2; ++kind) {
        const KindJudgements& judged = survey_.judged[kind];
        if (allIntact(judged)) continue;
        const int source = goodGroup(survey_, kind);
        if (source < 0) {
            // Shares that pass with one share but not another: something
            // changed while they were read, and which is good cannot be told.
            tlog::tool().printf("\tNo %s %s shares can be told to be good: nothing was repaired; check the shares again",
                                {messages::countWord(set_.shape().threshold), messages::kKindWords[kind]});
            return false;
        }
        for (int i = 0; i < set_.shares(); ++i)
            if (judged[static_cast<std::size_t>(i)].state != ShareState::Intact) jobs_.push_back({kind, i, source, 0, {}});
    }
    return true;
}

// The share folders to make again, in the order of their numbers: those of
// the shares to rebuild whose folder is gone.
std::vector<Repair::Remade> Repair::foldersToMake() const {
    std::vector<Remade> remade;
    for (const Rebuild& r : jobs_) {
        const std::string folder = share_set::folderOf(pathOf(r));
        if (platform::exists(folder) || std::ranges::any_of(remade, [&](const Remade& m) { return m.n == r.share + 1; }))
            continue;
        remade.push_back({r.share + 1, folder});
    }
    std::ranges::sort(remade, {}, &Remade::n);
    return remade;
}

// Where a share folder that is gone is made again: in the place named for it
// (repair --to, VESKREPAIRTO: one place for each, in the order of their
// numbers), else under its own name beside the one given. That is where a
// set that lives together has it; a set whose share folders are kept apart
// must have it named (keptApartFromTheOthers).
bool Repair::placeRemadeFolders() {
    auto& log = tlog::tool();
    const std::vector<Remade> remade = foldersToMake();
    if (remade.empty()) return true;
    if (repairTo_.empty()) return keptApartFromTheOthers(remade);
    std::vector<std::string> which;
    for (const Remade& m : remade) which.push_back("Share Folder " + std::to_string(m.n));
    if (repairTo_.size() != remade.size()) {
        const int named = static_cast<int>(repairTo_.size()), gone = static_cast<int>(remade.size());
        log.printf("\t%s %s named for the share folders a repair makes again (%s), but %s share %s gone: %s. Nothing "
                   "was written; name one place for each, in the order of their numbers",
                   {messages::countWord(named, true), named == 1 ? "place is" : "places are", messages::kRepairToVariable.name,
                    messages::countWord(gone), gone == 1 ? "folder is" : "folders are", listed(which)});
        return false;
    }
    const std::string suffix = share_set::FileNameNoDots(set_.name());
    for (std::size_t i = 0; i < remade.size(); ++i) {
        const int n = remade[i].n;
        const std::string folder = share_set::inFolder(repairTo_[i], share_set::folderName(n, suffix));
        const std::string what = "Share Folder " + std::to_string(n) + ": " + folder;
        if (auto s = platform::isFolder(repairTo_[i]); !s) return tellFailedAt("\tFolder creation failure: ", s.error(), what);
        if (platform::exists(folder))
            return tellFailedAt("\tFolder creation failure: ", Error{"it is there already; name another place"}, what);
        for (const Rebuild& r : jobs_)
            if (r.share + 1 == n) set_ = set_.withShareIn(kindOf(r.kind), n, folder);
    }
    return true;
}

// A set whose share folders are kept apart (not all in one folder, as a
// split to places of their own leaves them) never gets a share folder made
// again in a folder that holds another of its share folders, nor on that
// folder's file system, unless that place is named for it: that one place
// would then restore the file alone. Each such folder is told, with the way
// to name its place; nothing is written.
bool Repair::keptApartFromTheOthers(const std::vector<Remade>& remade) {
    struct Standing {
        int n;
        platform::FolderPlace parent;
    };
    std::vector<Standing> found;
    for (int m = 1; m <= set_.shares(); ++m)
        for (Kind kind : {Kind::Key, Kind::File}) {
            const std::string folder = share_set::folderOf(set_.path(kind, m));
            if (!platform::isFolder(folder)) continue;
            if (auto parent = platform::folderPlaceOf(share_set::folderOf(folder))) {
                found.push_back({m, *parent});
                break;
            }
        }
    const bool apart = std::ranges::any_of(found, [&](const Standing& s) { return !(s.parent == found.front().parent); });
    if (!apart) return true;
    bool refused = false;
    for (const Remade& m : remade) {
        const std::string parent = share_set::folderOf(m.folder);
        const auto place = platform::folderPlaceOf(parent);
        if (!place) continue;  // making the folder there tells why it cannot be
        const auto beside = std::ranges::find_if(found, [&](const Standing& s) {
            return s.n != m.n && (s.parent == *place || s.parent.device == place->device);
        });
        if (beside == found.end()) continue;
        const std::string shown = parent == "." ? platform::currentFolder() : parent;
        tlog::tool().printf(messages::kRepairNeedsPlace, {m.n, shown.empty() ? parent : shown, beside->n, m.n});
        refused = true;
    }
    return !refused;
}

// A rebuilt share never goes into a folder that holds another share of the
// set: one folder with two shares of each kind restores the file alone.
bool Repair::foldersOfTheirOwn() {
    for (const Rebuild& r : jobs_)
        for (const auto& [a, b] : survey_.foldersAsOne) {
            if (a != r.share && b != r.share) continue;
            const int other = a == r.share ? b : a;
            tlog::tool().printf(
                "\tShare Folder %d is Share Folder %d under another name (%s): a rebuilt %s Share %d placed there would "
                "leave two shares of each kind in one folder. Nothing was written; make share folder %d a folder of its "
                "own, in another place, and repair again",
                {r.share + 1, other + 1, share_set::folderOf(pathOf(r)), messages::kKindWords[r.kind], r.share + 1,
                 r.share + 1});
            return false;
        }
    return true;
}

// Each rebuilt share needs its whole size on its disk: the share it replaces
// stays there, under another name, until a user removes it.
bool Repair::roomForEach() {
    struct Disk {
        std::string folder;  // one folder on it, the first that needs room there
        std::uint64_t needed = 0;
        std::vector<const Rebuild*> jobs;
    };
    std::map<std::uint64_t, Disk> disks;  // by device
    for (const Rebuild& r : jobs_) {
        // A folder that is gone is made again beside where it was.
        std::string folder = share_set::folderOf(pathOf(r));
        if (!platform::exists(folder)) folder = share_set::folderOf(folder);
        auto place = platform::folderPlaceOf(folder);
        if (!place) return tellFailedAt("\tFolder creation failure: ", place.error(), shareAt(r.kind, r.share, pathOf(r)));
        Disk& d = disks[place->device];
        if (d.folder.empty()) d.folder = folder;
        // A share made ahead holds its room already.
        if (!usesAhead(r)) d.needed += sizeOf(r);
        d.jobs.push_back(&r);
    }
    for (const auto& [device, d] : disks) {
        auto free = platform::freeSpaceIn(d.folder);
        if (!free) continue;  // the writes will tell
        if (*free >= d.needed) continue;
        std::vector<std::string> which;
        std::string damaged;
        for (const Rebuild* r : d.jobs) {
            which.push_back(std::string(messages::kKindWords[r->kind]) + " Share " + std::to_string(r->share + 1));
            if (platform::exists(pathOf(*r))) damaged += (damaged.empty() ? "" : ", ") + pathOf(*r);
        }
        // Sizes that round alike are told to the byte.
        std::string needed = shownSize(d.needed), left = shownSize(*free);
        if (needed == left) needed = std::to_string(d.needed) + " bytes", left = std::to_string(*free) + " bytes";
        tlog::tool().printf("\tNot enough room in %s for the rebuilt %s: %s needed, %s free. Nothing was written; %s",
                            {d.folder, listed(which), needed, left,
                             damaged.empty() ? std::string("free space there, then repair again")
                                             : "free space there, or delete the damaged share yourself (" + damaged +
                                                   ") so that it is not kept, then repair again"});
        return false;
    }
    return true;
}

// A share whose folder is gone gets its folder again, beside the others.
bool Repair::makeFolders() {
    auto& log = tlog::tool();
    // As readable as the key shares it is made from.
    const unsigned perm =
        share_set::folderPermissionsFor(keyPermissionsOf(groupOf(set_, std::max(goodGroup(survey_, 0), 0))));
    for (const Rebuild& r : jobs_) {
        const std::string folder = share_set::folderOf(pathOf(r));
        if (platform::exists(folder)) continue;
        const std::string what = "Share Folder " + std::to_string(r.share + 1) + ": " + folder;
        if (auto s = platform::createFolder(folder, perm); !s) return tellFailedAt("\tFolder creation failure: ", s.error(), what);
        madeFolders_.push_back(folder);
        log.printf("\tCreated Share Folder %d successfully: %s", {r.share + 1, folder});
        if (auto s = platform::flushFolder(share_set::folderOf(folder)); !s)
            return tellFailedAt("\tFolder creation failure: ", s.error(), what);
    }
    return true;
}

void Repair::undoFolders() {
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) {
        (void)platform::removeEmptyFolder(*it);
        (void)platform::flushFolder(share_set::folderOf(*it));
    }
}

// Writes the new share to a staged file: nothing shows under its name yet.
bool Repair::stage(Rebuild& r) {
    auto& log = tlog::tool();
    const char* word = messages::kKindWords[r.kind];
    const Group& from = groupOf(set_, r.group);
    const std::string path = pathOf(r);
    const std::string where = shareAt(r.kind, r.share, path);
    log.printf("\tRebuilding %s Share %d from %s", {word, r.share + 1, groupWords(r.kind, from)});
    if (usesAhead(r)) {
        r.x = ahead_.x;
        r.staged = std::move(ahead_.staged);
        return true;
    }
    // Every intact share keeps its x-coordinate to itself.
    std::vector<std::uint8_t> taken;
    for (std::size_t i = 0; i < survey_.judged[r.kind].size(); ++i)
        if (survey_.judged[r.kind][i].state == ShareState::Intact && survey_.x[r.kind][i]) taken.push_back(*survey_.x[r.kind][i]);
    auto x = freshX(taken);
    if (!x) return log.joined("\tCannot get random values ", x.error()), false;
    r.x = *x;
    if (r.kind == 0) {
        const std::size_t size = survey_.keyShares[static_cast<std::size_t>(from[0])]->size();
        const std::size_t n = size - shamir::ShareOverhead;
        Bytes xs;
        std::vector<ConstByteSpan> ys;
        for (int slot : from) {
            const SecureBytes& y = *survey_.keyShares[static_cast<std::size_t>(slot)];
            xs.push_back(y.back());
            ys.push_back(ConstByteSpan(y).first(n));
        }
        SecureBytes made(size);
        shamir::Combiner(xs, r.x).combineChunk(ys, ByteSpan(made).first(n));
        made.back() = r.x;
        const unsigned perm = share_set::filePermissionsFor(keyPermissionsOf(from));
        auto staged = StagedFile::create(path, perm, true);
        if (!staged) return tellFailedAt("\tWriteFile failure: ", staged.error(), where);
        r.staged = std::move(*staged);
        r.staged.write(made);
        return true;
    }
    // The good file shares are read again from where the survey found
    // them, from the device as the survey read them; the verification
    // afterwards proves that what was read still was.
    std::vector<FileShare> good;
    unsigned perm = share_set::kFilePermissions;
    for (int slot : from) {
        const std::string source = shareAt(1, slot, set_.filePath(slot + 1));
        auto share = openFileShare(set_.filePath(slot + 1), platform::Source::Device);
        if (!share) return tellFailedAt("\tReadFile failure: ", share.error(), source);
        if (!share->x) return tellFailedAt("\tReadFile failure: ", share->x.error(), source);
        auto bits = share->file.permissions();
        if (!bits) return tellFailedAt("\tReadFile failure: ", bits.error(), source);
        perm &= *bits;
        good.push_back(std::move(*share));
    }
    auto staged = StagedFile::create(path, share_set::filePermissionsFor(perm), true);
    if (!staged) return tellFailedAt("\tWriteFile failure: ", staged.error(), where);
    r.staged = std::move(*staged);
    std::vector<FileShare*> sources;
    for (FileShare& share : good) sources.push_back(&share);
    const rebuild_pass::Outcome o = rebuild_pass::run(sources, r.x, r.staged);
    if (o.stopped) return tellStopped();
    if (o.readError) return tellFailedAt("\tReadFile failure: ", *o.readError, "while rebuilding " + where);
    return true;
}

// Moves a share that is there aside, under a name of its own, and the new
// one into its place; a failure puts the old one back.
bool Repair::place(Rebuild& r) {
    auto& log = tlog::tool();
    const std::string path = pathOf(r);
    const std::string where = shareAt(r.kind, r.share, path);
    std::string aside;
    if (platform::exists(path)) {
        aside = asideName(path);
        if (auto s = platform::renameToFree(path, aside); !s) return tellFailedAt("\tWriteFile failure: ", s.error(), where);
    }
    if (auto s = r.staged.commit(); !s) {
        if (!aside.empty()) (void)platform::renameToFree(aside, path);
        return tellFailedAt("\tWriteFile failure: ", s.error(), where);
    }
    log.printf("\tRebuilt %s Share %d written to disk successfully: %s", {messages::kKindWords[r.kind], r.share + 1, path});
    if (!aside.empty()) log.printf("\tThe share it replaces is kept as %s", {aside});
    return true;
}

RepairResult Repair::run() {
    auto& log = tlog::tool();
    if (!plan()) return RepairResult::Lost;
    // The share made ahead is the one to place when its group was judged good
    // and it is the only file share to rebuild; otherwise it goes now, before
    // the room on its disk is counted.
    const auto fileJobs = std::ranges::count_if(jobs_, [](const Rebuild& r) { return r.kind == 1; });
    useAhead_ = survey_.rebuiltOnTheWay && !ahead_.staged.error() && fileJobs == 1 &&
                std::ranges::any_of(jobs_, [&](const Rebuild& r) {
                    return r.kind == 1 && r.share == ahead_.share && r.group == ahead_.group;
                });
    if (!useAhead_) ahead_.staged.discard();
    // The survey announced a rebuilding pass over a group of file shares;
    // without a file share to rebuild, or with the one made in the survey's
    // pass, that part of the run is done at once.
    if (fileJobs == 0 || useAhead_) progress::tool().advance(rebuildPasses(set_.shape()) * survey_.fileShareSize);
    if (!placeRemadeFolders() || !foldersOfTheirOwn() || !roomForEach()) return RepairResult::WriteFailed;
    if (!makeFolders()) return undoFolders(), RepairResult::WriteFailed;
    for (Rebuild& r : jobs_) {
        const bool stopped = platform::interrupted();
        if (stopped) tellStopped();
        if (stopped || !stage(r)) {
            // The staged shares go with the jobs; the folders made for them
            // hold nothing then.
            jobs_.clear();
            undoFolders();
            return RepairResult::WriteFailed;
        }
    }
    // Placing takes milliseconds: once it starts, every share is placed, so
    // that a stop asked for now takes effect at the verification.
    for (Rebuild& r : jobs_)
        if (!place(r)) return RepairResult::WriteFailed;

    if (!verifyCombinations(set_, false)) return RepairResult::VerifyFailed;
    log.printf("\tSuccessfully verified all combinations to re-generate the original file");
    for (const Rebuild& r : jobs_) log.printf(messages::kRebuilt, {messages::kKindWords[r.kind], r.share + 1, pathOf(r)});
    log.printf(messages::kRepairCannotRevoke);
    return RepairResult::Repaired;
}

}  // namespace

RepairResult RepairShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                          const std::vector<std::string>& repairTo) {
    auto& log = tlog::tool();
    // A replacement that an update did not finish is finished first, as a
    // restore finishes it: until then the set's share folders may stand
    // under marked names, and what the folders under their own names hold
    // is part of one set and part of the other.
    if (const std::optional<std::string> name = InterruptedReplacement(FolderName, furtherFolders)) {
        log.printf(messages::kUpdateInterrupted, {*name});
        if (!FinishReplacement(FolderName, furtherFolders)) return RepairResult::WriteFailed;
    }
    // The survey, then at most one file share rebuilt from a group (as many
    // passes' worth of reading as the group has shares) and the verification
    // of every group (one pass over each file share): the bar counts them all
    // from the start.
    MadeAhead ahead;
    const SurveyResult found = SurveyShares(
        FolderName, furtherFolders,
        [](const ShareSet& set) { return rebuildPasses(set.shape()) + static_cast<unsigned>(set.shares()); },
        [&ahead](const ShareSet& set, const Found& shares) { return planAhead(set, shares, ahead); });
    if (found.end != SurveyResult::End::Done) return RepairResult::Lost;
    const Survey& survey = *found.survey;
    if (!survey.restorable()) {
        log.printf("\tThe file cannot be restored from these shares: nothing can be repaired");
        return RepairResult::Lost;
    }
    if (survey.intact()) {
        log.printf(messages::kNothingToRepair, {messages::countWord(survey.set.shape().setShares())});
        return RepairResult::NothingToRepair;
    }
    return Repair(survey, ahead, repairTo).run();
}
