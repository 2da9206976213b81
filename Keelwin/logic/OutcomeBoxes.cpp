#include "logic/OutcomeBoxes.h"

#include "logic/AsciiCase.h"
#include "logic/Glossary.h"
#include "logic/RunClock.h"
#include "logic/ShareNames.h"
#include "logic/SharePlaces.h"
#include "logic/ToolSentences.h"
#include "logic/WorkingFolder.h"
#include "messages/messages.h"

#include <algorithm>
#include <tuple>

namespace keelwin {

namespace {

using words::Count;
using words::Numeral;

bool Holds(const SharePair& pair, int n) { return pair[0] == n || pair[1] == n; }


// One share folder's key and file share, told as one: as both are when they
// agree; else what matters most to the user of the two.
ShareState FolderState(ShareState key, ShareState file) {
    if (key == file) return key;
    for (ShareState first : {ShareState::Undecided, ShareState::Unreadable, ShareState::Duplicate})
        if (key == first || file == first) return first;
    return ShareState::Damaged;
}


std::u16string Lines(std::u16string_view workingFolder, const std::vector<std::u16string>& folders) {
    std::u16string text;
    for (const std::u16string& folder : folders) {
        text += u'\n';
        text += ShownPath(workingFolder, folder);
    }
    return text;
}

// What a restore that gave back the file found wrong with the set, a line a
// share folder; empty when nothing. Of a set kept apart, a share folder
// neither of whose shares was found was not looked for where it is kept
// (notNeeded): nothing is held against it.
std::u16string RestoreProblems(const ShareReport& report, std::u16string_view workingFolder,
                               const std::vector<int>& notNeeded) {
    std::u16string text;
    for (int n = 1; n <= report.Shape().shares; ++n) {
        const RestoreNote key = report.Note(0, n), file = report.Note(1, n);
        if (key.state == RestoreNote::Fine && file.state == RestoreNote::Fine) continue;
        if (std::ranges::find(notNeeded, n) != notNeeded.end()) continue;
        const auto said = [](RestoreNote::State state) {
            return state == RestoreNote::NotRead ? u" is missing or cannot be read: " : u" is damaged: ";
        };
        if (key.state == file.state) {
            text += u"\nShare folder " + Numeral(n) + said(key.state) + ShownPath(workingFolder, FolderPart(key.path));
            continue;
        }
        for (const auto& [note, kind, other] : {std::tuple{key, u"key", 1}, std::tuple{file, u"file", 0}}) {
            if (note.state == RestoreNote::Fine) continue;
            // A share not read is missing where its folder is: where the
            // other share of the folder was read, if it was.
            std::u16string path = ShownPath(workingFolder, note.path);
            if (const std::u16string& beside = report.ReadPath(other, n); note.state == RestoreNote::NotRead && !beside.empty())
                path = PathInFolder(FolderPart(ShownPath(workingFolder, beside)), path.substr(path.find_last_of(u'\\') + 1));
            text += u"\nThe " + std::u16string(kind) + u" share of share folder " + Numeral(n) + said(note.state) + path;
        }
    }
    return text;
}

// The share folders a restore took its shares from, each where it was found
// (one on another drive is named there): "Restored from share folders 1
// and 3:" and their paths. A key pair and a file pair of different folders
// make three.
std::u16string UsedShares(const ShareReport& report, std::u16string_view workingFolder) {
    const SharePair& key = report.KeyPairThatPassed();
    const SharePair& file = report.FilePairThatPassed();
    std::vector<int> used;
    std::vector<std::u16string> numbers;
    for (int n = 1; n <= report.Shape().shares; ++n)
        if (Holds(key, n) || Holds(file, n)) {
            used.push_back(n);
            numbers.push_back(Numeral(n));
        }
    std::u16string text = u"Restored from share folders ";
    text += words::Listed(numbers, u"and");
    text += u":";
    for (const int n : used) {
        const std::u16string& path = Holds(key, n) ? report.ReadPath(0, n) : report.ReadPath(1, n);
        if (path.empty()) continue;
        text += u'\n';
        text += ShownPath(workingFolder, FolderPart(path));
    }
    return text;
}

}  // namespace

std::u16string FailureText(const share_set::Shape& shape, std::u16string_view lastMessage,
                           std::u16string_view shareFolder) {
    if (lastMessage.empty()) return u"The share tool gave no reason.";
    std::u16string text = u"The share tool said: ";
    text += lastMessage;
    const bool tooFew =
        IsSentence(lastMessage, messages::kTooFewShares);
    // The folders of the set the restore was started from.
    if (const auto folders = SetFoldersOf(shape, shareFolder); tooFew && folders) {
        text += u"\nPut at least " + Count(shape.threshold) + u" of the share folders ";
        for (const std::u16string& folder : *folders) {
            text += folder;
            text += &folder != &folders->back() ? u", " : u" ";
        }
        text += u"side by side in one folder and choose one of them";
    }
    return text;
}

namespace {

// Of a set kept apart, the share folders the check found no share of: they
// were not looked for where they are kept, and only that is said of them.
std::vector<int> NotChecked(const ShareReport& report, std::u16string_view workingFolder) {
    return KeptApart(FoundFolders(report, workingFolder)) ? FoldersNotFound(report) : std::vector<int>();
}

// Whether every share folder the check found not intact is one it did not
// check (of a set kept apart): nothing was seen wrong with the others.
bool OnlyNotChecked(const ShareReport& report, const std::vector<int>& notChecked) {
    if (notChecked.empty()) return false;
    for (int n = 1; n <= report.Shape().shares; ++n)
        if (FolderState(report.Key(n).state, report.File(n).state) != ShareState::Intact &&
            std::ranges::find(notChecked, n) == notChecked.end())
            return false;
    return true;
}

std::u16string ShareFoldersNumbered(const std::vector<int>& numbers) {
    std::vector<std::u16string> named;
    for (const int n : numbers) named.push_back(Numeral(n));
    return (numbers.size() == 1 ? u"share folder " : u"share folders ") + words::Listed(named, u"and");
}

// The title of a check whose only finding is share folders of a set kept
// apart that it did not check.
std::u16string RestorableFromThoseChecked(std::u16string_view fileName) {
    return std::u16string(fileName) + u" can be restored from the share folders checked";
}

}  // namespace

CheckOutcome CheckOutcomeText(unsigned long exitCode, const ShareReport& report, std::u16string_view fileName,
                              std::u16string_view lastMessage, std::u16string_view workingFolder) {
    if (IsSentence(lastMessage, messages::kStopped)) {
        std::u16string text(fileName);
        text += u": the check was stopped before it finished. It found nothing yet about the shares.";
        return {Severity::Warning, text};
    }
    const bool known = exitCode == 0 || exitCode == 23 || exitCode == 24;
    if (!known || !report.HasVerdicts())
        return {Severity::Error, u"The shares of " + std::u16string(fileName) + u" could not be checked.\n" +
                                     FailureText(report.Shape(), lastMessage, u"")};
    std::u16string text(fileName);
    if (exitCode == 0)
        return {Severity::Information,
                words::AllIntact(report.Shape(), fileName) + u"\nAny " + Count(report.Shape().threshold) +
                    u" of them restore it. The check wrote nothing."};
    const std::vector<int> notChecked = NotChecked(report, workingFolder);
    const bool onlyNotChecked = exitCode == 24 && OnlyNotChecked(report, notChecked);
    text = onlyNotChecked  ? RestorableFromThoseChecked(fileName)
           : exitCode == 24 ? words::StillRestorable(fileName)
                            : std::u16string(fileName) + u" cannot be restored from these share folders";
    bool missing = false;
    for (int n = 1; n <= report.Shape().shares; ++n) {
        const ShareVerdict& key = report.Key(n);
        const ShareVerdict& file = report.File(n);
        const ShareState state = FolderState(key.state, file.state);
        if (state == ShareState::Intact) continue;
        missing = missing || state == ShareState::Missing;
        text += u"\nShare folder " + Numeral(n);
        if (std::ranges::find(notChecked, n) != notChecked.end()) {
            text += u" was not among the share folders checked.";
            continue;
        }
        // The share that is not intact (both are in one folder unless the
        // shares were looked for in further folders).
        const ShareVerdict& atFault = key.state == state ? key : file.state == state ? file
                                      : key.state != ShareState::Intact              ? key
                                                                                     : file;
        switch (state) {
        case ShareState::Missing: text += u" is missing: "; break;
        case ShareState::Damaged: text += u" is damaged: "; break;
        case ShareState::Unreadable:
            text += u" cannot be read (";
            text += atFault.reason;
            text += u"): ";
            break;
        case ShareState::Duplicate:
            text += u" holds a copy of share folder " + Numeral(atFault.duplicateOf);
            text += key.state == file.state ? u"'s shares"
                    : &atFault == &key      ? u"'s key share"
                                            : u"'s file share";
            text += u", not its own: ";
            break;
        default: text += u" may be damaged: "; break;
        }
        text += FolderPart(atFault.path);
    }
    if (onlyNotChecked) {
        const std::u16string named = ShareFoldersNumbered(notChecked);
        text += u"\nThe others are intact. If " + named + (notChecked.size() == 1 ? u" is" : u" are") +
                u" kept elsewhere (on another drive, say), choose Find another share folder\u2026 to check " +
                (notChecked.size() == 1 ? u"it" : u"them") + u" with the others. If " +
                (notChecked.size() == 1 ? u"it is" : u"they are") +
                u" lost, choose Repair: it makes " + (notChecked.size() == 1 ? u"it" : u"them") +
                u" again from the others, in a place you choose.";
    } else if (exitCode == 24) {
        text += u"\nRestore the file now and protect it again, then move the new share folders to different places.";
        if (missing)
            text += u"\nA share folder kept elsewhere (on another drive, say) can be checked with the others: choose "
                    u"Find another share folder\u2026";
    } else {
        text += u"\nLook for other copies of the share folders: any " + Count(report.Shape().threshold) +
                u" intact ones restore the file.";
    }
    return {exitCode == 24 ? Severity::Warning : Severity::Error, text};
}


namespace {

// No one folder holds share folders in several places: the box's choice
// opens each place, once.
void OpensEachPlace(Box& box, const std::vector<std::u16string>& places) {
    for (const std::u16string& place : places) {
        if (box.openFolder.empty()) box.openFolder = place;
        else if (place != box.openFolder && std::ranges::find(box.moreFolders, place) == box.moreFolders.end())
            box.moreFolders.push_back(place);
    }
}

// What to do after a failed protection, by what the system's words in the
// tool's sentence tell; empty when they tell nothing that helps.
std::u16string AdviceAfterProtection(const share_set::Shape& shape, unsigned long exitCode, std::u16string_view said,
                                     std::u16string_view fileName) {
    const std::u16string name(fileName);
    const bool denied = said.find(u"denied") != std::u16string_view::npos;
    const bool tooLong = said.find(u"too long") != std::u16string_view::npos;
    const bool reading = said.find(u"ReadFile") != std::u16string_view::npos;
    const std::u16string elsewhere = u"use " + std::u16string(words::kPlacesVerb) + u" to choose other places";
    if (denied) return u"Windows denies access there: ask whoever manages the folder for access, or " + elsewhere + u".";
    if (tooLong)
        return u"A path would be too long for Windows: give " + name +
               u" a shorter name, or move it to a folder with a shorter path.";
    if (reading) return u"Close any program that may be changing " + name + u", then protect it again.";
    if (exitCode == 20 || exitCode == 21)
        return u"Check that the drive is connected and has room for " + Count(shape.shares) + u" times the size of " +
               name + u", or " +
               elsewhere + u".";
    if (exitCode == 1 || exitCode == 22)
        return u"Protect " + name + u" again; if it fails again, the drive or the computer's memory may be faulty.";
    return {};
}

std::u16string ToolSaid(std::u16string_view said) {
    return std::u16string(words::kDetails) +
           (said.empty() ? std::u16string(u"the share tool gave no reason.") : u"the share tool said: " + std::u16string(said));
}

// What a failed protection's box says after its first line: what failed,
// the tool's last word, and the share folders left behind, if any.
RunEnd ProtectFailure(const share_set::Shape& shape, unsigned long exitCode, std::u16string_view lastMessage,
                      std::u16string_view fileName,
                      std::u16string_view workingFolder, std::u16string_view notMadeIn,
                      const std::vector<std::u16string>& foldersLeft) {
    const std::u16string name(fileName);
    std::u16string body;
    switch (exitCode) {
    case 20: body = u"Its share folders could not be made in " + std::u16string(notMadeIn) + u"."; break;
    case 21: body = u"Its shares could not be written."; break;
    case 1:
    case 22: body = u"A pair of its shares did not give it back, so they cannot be trusted."; break;
    default: break;
    }
    if (const std::u16string advice = AdviceAfterProtection(shape, exitCode, lastMessage, fileName); !advice.empty())
        body += u"\n" + advice;
    if (foldersLeft.empty())
        body += u"\nNo share folder was left behind, and " + name + u" is unchanged.";
    else
        body += u"\nThese share folders were left behind:" + Lines(workingFolder, foldersLeft) +
                u"\nDelete them before you protect " + name + u" again.";
    body += u"\n" + ToolSaid(lastMessage);
    if (body.starts_with(u"\n")) body.erase(0, 1);
    const std::u16string words = name + u" could not be protected";
    return {Outcome::Failure, words, Box{Severity::Error, words, body, {}}};
}

// A share folder of the set as a failed restore found it: its key and its
// file share read, neither, or one of the two.
enum class Found { Both, Neither, Part };

// After a restore that read shares and still failed: which share folders it
// found and where, what that means, and what to do, in the user's words; the
// tool's own sentence last, as a detail. The text is empty when the tool
// told nothing of the shares (the folder named no share set, say): then its
// own word is all there is. notFound: a share folder of the set was not
// found whole, so another one is the way forward.
struct RestoreTold {
    std::u16string text;
    bool notFound = false;
};

RestoreTold RestoreFailure(const ShareReport& report, std::u16string_view lastMessage, std::u16string_view name,
                              std::u16string_view shareFolder, std::u16string_view workingFolder) {
    if (!report.ToldOfShares()) return {};
    const share_set::Shape& shape = report.Shape();
    const auto names = SetFoldersOf(shape, shareFolder);
    std::u16string text;
    std::vector<int> found, lost;
    for (int n = 1; n <= shape.shares; ++n) {
        const std::u16string& key = report.ReadPath(0, n);
        const std::u16string& file = report.ReadPath(1, n);
        // A kind the tool never came to (it stops once too few key shares
        // are read) says nothing against the share folder.
        const bool keyLost = !report.NotReadPath(0, n).empty(), fileLost = !report.NotReadPath(1, n).empty();
        const Found state = (key.empty() && file.empty()) || (keyLost && fileLost) ? Found::Neither
                            : keyLost || fileLost                                  ? Found::Part
                                                                                   : Found::Both;
        const std::u16string& any = !key.empty() ? key : !file.empty() ? file : report.NotReadPath(0, n).empty()
                                                                               ? report.NotReadPath(1, n)
                                                                               : report.NotReadPath(0, n);
        const std::u16string where = any.empty() ? std::u16string() : u": " + ShownPath(workingFolder, FolderPart(any));
        switch (state) {
        case Found::Both:
            found.push_back(n);
            text += u"\nShare folder " + Numeral(n) + u" was found" + where;
            break;
        case Found::Neither:
            lost.push_back(n);
            text += u"\nShare folder " + Numeral(n) + u" was not found" + where;
            break;
        case Found::Part:
            lost.push_back(n);
            text += u"\nShare folder " + Numeral(n) + u" was found, but its " + (keyLost ? u"key" : u"file") +
                    u" share could not be read" + where;
            break;
        }
    }
    const std::u16string nameText(name);
    const int foundCount = static_cast<int>(found.size());
    if (foundCount < shape.threshold) {
        text += u"\n" + Count(shape.threshold, true) + u" share folders are needed to restore " + nameText +
                u", and fewer were found whole.";
    } else if (foundCount == shape.threshold) {
        std::vector<std::u16string> numbers;
        for (const int n : found) numbers.push_back(Numeral(n));
        text += u"\nShare folders " + words::Listed(numbers, u"and") + u" do not give back " + nameText +
                u" together: a share in one of them is damaged.";
    } else {
        // With fewer damaged, as many intact ones as restore it would be left.
        text += u"\nNo " + Count(shape.threshold) + u" of the " + Count(foundCount) + u" share folders give back " +
                nameText + u": at least " + Count(foundCount - shape.threshold + 1) + u" of them are damaged.";
    }
    if (!lost.empty()) {
        std::vector<std::u16string> named;
        for (const int n : lost)
            named.push_back(u"share folder " + Numeral(n) +
                            (names ? u" (" + (*names)[static_cast<std::size_t>(n - 1)] + u")" : std::u16string()));
        text += u"\nFind " + words::Listed(named, u"or") +
                u", on another drive or in a backup for example, and choose Find another share folder\u2026: any " +
                Count(shape.threshold) + u" intact share folders restore " + nameText + u".";
    } else {
        text += u"\nLook for other copies of the share folders: any " + Count(shape.threshold) +
                u" intact ones restore " + nameText + u".";
    }
    if (!lastMessage.empty()) text += u"\nDetails: the share tool said: " + std::u16string(lastMessage);
    return {text.substr(1), !lost.empty()};
}

}  // namespace

namespace {

// A protection refused because share folders of a protection that did not
// finish are in its way: they hold no set that restores the file, and a
// protection in their place (an update) is offered.
RunEnd UnfinishedEnd(const ShareReport& report, std::u16string_view lastMessage, std::u16string_view fileName) {
    const std::u16string name(fileName);
    Box box{Severity::Warning, u"An earlier protection of " + name + u" did not finish",
            u"Its share folders are in the way, and hold no set that restores " + name + u": " + report.Unfinished() +
                u"\nProtect again in their place replaces them with a new protection of " + name +
                u" as it is now; nothing in them restores the file.\n" + ToolSaid(lastMessage),
            {}};
    box.offersProtectAgain = true;
    box.cancelByDefault = true;
    return {Outcome::Warning, box.heading, box};
}

}  // namespace

RunEnd ProtectEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                  std::u16string_view fileName, std::u16string_view workingFolder,
                  const std::vector<std::u16string>& foldersLeft) {
    const std::u16string name(fileName);
    if (!report.Unfinished().empty()) return UnfinishedEnd(report, lastMessage, fileName);
    if (exitCode == 0) {
        // The folders as the tool named them; they are the set's own names.
        const share_set::Shape& shape = report.Shape();
        const std::vector<std::u16string> expected = ShareFolderNames(shape, fileName);
        std::vector<std::u16string> folders;
        for (std::size_t n = 0; n < expected.size(); ++n)
            folders.push_back(report.FoldersMade()[n].empty() ? expected[n] : report.FoldersMade()[n]);
        Box box{Severity::Information, name + u" is protected",
                u"It is encrypted and split into " + Count(shape.shares) +
                    u" share folders, and every pair of them was checked to restore it:" +
                    Lines(workingFolder, folders) + u"\nMove them now to " + Count(shape.shares) +
                    u" different places, such as two USB drives and a cloud folder: kept side by side, one lost drive "
                    u"loses them all.",
                std::u16string(workingFolder)};
        return {Outcome::Success, box.heading, box};
    }
    return ProtectFailure(report.Shape(), exitCode, lastMessage, fileName, workingFolder, workingFolder, foldersLeft);
}

RunEnd ProtectToPlacesEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                          std::u16string_view fileName, std::u16string_view workingFolder,
                          const std::vector<std::u16string>& places, const std::vector<std::u16string>& foldersLeft,
                          const std::vector<std::u16string>& earlierBeside) {
    const std::u16string name(fileName);
    if (!report.Unfinished().empty()) return UnfinishedEnd(report, lastMessage, fileName);
    if (exitCode == 0) {
        // The folders as the tool named them, where it placed them.
        const share_set::Shape& shape = report.Shape();
        const std::vector<std::u16string> expected = ShareFolderNames(shape, fileName);
        std::vector<std::u16string> folders;
        for (std::size_t n = 0; n < expected.size(); ++n)
            folders.push_back(!report.FoldersMade()[n].empty() ? report.FoldersMade()[n]
                              : n < places.size()                ? PathInFolder(places[n], expected[n])
                                                                 : expected[n]);
        // Fewer than restore it tell nothing of the file.
        const int fewer = shape.threshold - 1;
        Box box{Severity::Information, name + u" is protected",
                u"It is encrypted and split into " + Count(shape.shares) +
                    u" share folders, one in each place chosen, and every pair of them was checked to restore it:" +
                    Lines(workingFolder, folders) + u"\nKeep them in these places, apart: any " +
                    Count(shape.threshold) + u" of them restore " + name + u", and " + Count(fewer) +
                    (fewer == 1 ? u" alone tells" : u" alone tell") + u" nothing of it.",
                {}};
        OpensEachPlace(box, places);
        if (earlierBeside.empty()) return {Outcome::Success, box.heading, box};
        // An earlier set beside the file restores its earlier version
        // alone, to whoever reaches that folder.
        box.severity = Severity::Warning;
        box.body += u"\nThe share folders of an earlier protection are still beside " + name + u":" +
                    Lines(workingFolder, earlierBeside) +
                    u"\nKept side by side they restore the earlier version of " + name +
                    u" without any of the new ones, to whoever reaches that folder. Delete them, unless that "
                    u"version is wanted: then restore it first.";
        return {Outcome::Warning, box.heading, box};
    }
    return ProtectFailure(report.Shape(), exitCode, lastMessage, fileName, workingFolder, u"the places chosen",
                          foldersLeft);
}

namespace {

// Where an update's share folders are to be kept: beside the file they are
// to be moved apart; in places, kept there, unless two places are one
// folder.
std::u16string WhereToKeep(const share_set::Shape& shape, std::u16string_view name,
                           const std::vector<std::u16string>& places) {
    if (places.empty())
        return u"\nMove them to " + Count(shape.shares) +
               u" different places: kept side by side, one lost drive loses them all.";
    for (std::size_t a = 0; a < places.size(); ++a) {
        std::vector<int> together{static_cast<int>(a) + 1};
        for (std::size_t b = a + 1; b < places.size(); ++b)
            if (SameWithoutCase(places[a], places[b])) together.push_back(static_cast<int>(b) + 1);
        if (together.size() < 2) continue;
        std::u16string named = ShareFoldersNumbered(together);
        named[0] = u'S';
        return u"\n" + named + u" are in one folder, " + places[a] + u": whoever has it has " +
               Count(static_cast<int>(together.size())) + u" shares of " + std::u16string(name) +
               (static_cast<int>(together.size()) >= shape.threshold ? u", enough to restore it" : u"") +
               u". Move them to places of their own.";
    }
    return u"\nKeep them in these places, apart, as before.";
}

}  // namespace

RunEnd UpdateEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                 std::u16string_view fileName, std::u16string_view workingFolder,
                 const std::vector<std::u16string>& places, bool replacementLeft) {
    const std::u16string name(fileName);
    if (exitCode == 0) {
        // The share folders keep their names and places; the tool made the
        // new set under marked names, so its own lines do not name them.
        const share_set::Shape& shape = report.Shape();
        const std::vector<std::u16string> names = ShareFolderNames(shape, fileName);
        std::vector<std::u16string> folders;
        for (std::size_t n = 0; n < names.size(); ++n)
            folders.push_back(n < places.size() ? PathInFolder(places[n], names[n]) : names[n]);
        const std::u16string words = name + u" is protected again";
        Box box{Severity::Information, words,
                u"Its " + Count(shape.shares) + u" share folders now hold " + name +
                    u" as it is now, and every pair of them was checked to restore it:" + Lines(workingFolder, folders) +
                    u"\nThe earlier shares are gone: these share folders no longer restore the earlier version." +
                    WhereToKeep(shape, name, places),
                places.empty() ? std::u16string(workingFolder) : std::u16string()};
        OpensEachPlace(box, places);
        return {Outcome::Success, words, box};
    }
    // What stays is read from the disk, not hoped for: a replacement left
    // part way is finished by the next run, else nothing changed.
    std::u16string body =
        replacementLeft
            ? u"The replacement was not finished, and some share folders stand under marked names for now. Protect " +
                  name + u" again (that finishes or undoes the replacement first), or restore it: either finds the "
                  u"marked share folders, and the earlier or the new version restores."
            : u"The earlier protection is as it was: its share folders still restore the earlier version of " + name +
                  u".";
    switch (exitCode) {
    case 20:
        body += u"\nThe earlier share folders are not as a replacement needs them: the details say what is in the way.";
        break;
    case 21: body += u"\nThe new shares could not be written."; break;
    case 1:
    case 22: body += u"\nA pair of the new shares did not give it back, so they were not used."; break;
    default: break;
    }
    if (exitCode != 20)
        if (const std::u16string advice = AdviceAfterProtection(report.Shape(), exitCode, lastMessage, fileName);
            !advice.empty())
            body += u"\n" + advice;
    body += u"\n" + ToolSaid(lastMessage);
    const std::u16string words = u"The protection of " + name + u" could not be replaced";
    return {Outcome::Failure, words, Box{Severity::Error, words, body, {}}};
}

RunEnd RestoreEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                  std::u16string_view fileName, std::u16string_view shareFolder, std::u16string_view workingFolder,
                  std::u16string_view restoredIn) {
    const std::u16string_view into = restoredIn.empty() ? workingFolder : restoredIn;
    if (exitCode == 0) {
        // The tool names the file as it wrote it, in the folder asked for:
        // what the user reads is its name there.
        std::u16string name = report.Restored().empty() ? std::u16string(fileName) : report.Restored();
        if (!restoredIn.empty()) name = name.substr(name.find_last_of(u"/\\") + 1);
        std::u16string body = ShownPath(into, name);
        if (report.KeyPairThatPassed()[0] != 0) body += u"\n" + UsedShares(report, workingFolder);
        // A set kept apart is restored from the places given: a share folder
        // not among them was not needed, and is not missing.
        std::vector<int> notNeeded;
        if (KeptApart(FoundFolders(report, workingFolder))) notNeeded = FoldersNotFound(report);
        if (!notNeeded.empty()) {
            std::vector<std::u16string> numbers;
            for (const int n : notNeeded) numbers.push_back(Numeral(n));
            body += (notNeeded.size() == 1 ? u"\nShare folder " : u"\nShare folders ") + words::Listed(numbers, u"and") +
                    (notNeeded.size() == 1 ? u" was not needed." : u" were not needed.");
        }
        const std::u16string problems = RestoreProblems(report, workingFolder, notNeeded);
        body += problems;
        if (!problems.empty())
            body += u"\nUntil this is mended, one more lost share folder loses " + name +
                    u". Check with Tessaron tells which shares of the set are intact, and Repair makes a missing or "
                    u"damaged share again from the others.";
        Box box{problems.empty() ? Severity::Information : Severity::Warning, name + u" is restored", body,
                std::u16string(into)};
        return {problems.empty() ? Outcome::Success : Outcome::Warning, box.heading, box};
    }
    const std::u16string words = std::u16string(fileName) + u" could not be restored";
    const RestoreTold told = RestoreFailure(report, lastMessage, fileName, shareFolder, workingFolder);
    Box box{Severity::Error, words,
            told.text.empty() ? FailureText(report.Shape(), lastMessage, shareFolder) : told.text, {}};
    // Another share folder is the way forward when one of the set was not
    // found whole: the picker is offered.
    box.offersAnotherShare = told.notFound;
    return {Outcome::Failure, words, box};
}

RunEnd CheckEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                std::u16string_view fileName, std::u16string_view workingFolder) {
    const CheckOutcome outcome = CheckOutcomeText(exitCode, report, fileName, lastMessage, workingFolder);
    const std::size_t lineEnd = outcome.text.find(u'\n');
    Box box{outcome.severity, outcome.text.substr(0, lineEnd),
            lineEnd == std::u16string::npos ? std::u16string() : outcome.text.substr(lineEnd + 1), {}};
    const std::u16string name(fileName);
    const bool judged = report.HasVerdicts() && (exitCode == 0 || exitCode == 23 || exitCode == 24) &&
                        !IsSentence(lastMessage, messages::kStopped);
    if (!judged) return {outcome.severity == Severity::Warning ? Outcome::Warning : Outcome::Failure,
                         u"The shares of " + name + u" could not be checked", box};
    if (exitCode == 0) return {Outcome::Success, words::AllIntact(report.Shape(), name), box};
    // A share folder not found may be kept elsewhere: the picker is offered,
    // and the check runs again with the folder chosen.
    box.offersAnotherShare = !FoldersNotFound(report).empty();
    if (exitCode == 24) {
        // Restorable is what a repair needs: it is offered in the same box.
        box.offersRepair = true;
        const std::vector<int> notChecked = NotChecked(report, workingFolder);
        if (OnlyNotChecked(report, notChecked)) return {Outcome::Warning, RestorableFromThoseChecked(name), box};
        box.body += u"\nOr choose Repair: it rebuilds the shares that are not intact from the intact ones, without "
                    u"restoring " + name + u".";
        return {Outcome::Warning, words::StillRestorable(name), box};
    }
    return {Outcome::Failure, name + u" cannot be restored from these share folders", box};
}

namespace {

// A repair that wrote nothing because a share folder that is gone would
// have been made beside another of a set kept apart: where it would have
// gone and why not; the choices to find the one not found (it may be kept
// elsewhere) or to rebuild it in a place chosen.
RunEnd PlaceNeededEnd(const ShareReport& report, std::u16string_view lastMessage, std::u16string_view fileName,
                      std::u16string_view workingFolder) {
    const std::u16string name(fileName);
    const share_set::Shape& shape = report.Shape();
    std::vector<int> numbers;
    for (const PlaceNeeded& needed : report.PlacesNeeded()) numbers.push_back(needed.share);
    const std::u16string named = ShareFoldersNumbered(numbers);
    const bool one = numbers.size() == 1;
    std::u16string heading = named + u" of " + name + (one ? u" was" : u" were") + u" not rebuilt";
    heading[0] = u'S';
    std::u16string body = (one ? u"It was" : u"They were") + std::u16string(u" not among the share folders found.");
    for (const PlaceNeeded& needed : report.PlacesNeeded())
        body += u"\nShare folder " + Numeral(needed.share) + u" would have been made again in " +
                ShownPath(workingFolder, needed.place) + u", beside share folder " + Numeral(needed.beside) +
                u": whoever has that drive would have two shares of " + name +
                (shape.threshold <= 2 ? u", enough to restore it." : u".");
    body += u"\nNothing was written. If " + named + (one ? u" is" : u" are") +
            u" kept elsewhere (on another drive, say), choose Find another share folder\u2026: the repair then "
            u"checks " + (one ? u"it" : u"them") + u" with the others. If " + (one ? u"it is" : u"they are") +
            u" lost, choose Rebuild elsewhere\u2026 and a place apart from the other share folders.";
    body += u"\n" + ToolSaid(lastMessage);
    Box box{Severity::Warning, heading, body, {}};
    box.offersAnotherShare = true;
    box.offersRebuildElsewhere = true;
    return {Outcome::Warning, heading, box};
}

}  // namespace

RunEnd RepairEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                 std::u16string_view fileName, std::u16string_view shareFolder, std::u16string_view workingFolder,
                 const std::vector<KeptFile>& kept, bool placesChosen) {
    const std::u16string name(fileName);
    const share_set::Shape& shape = report.Shape();
    if (exitCode == 21 && !report.PlacesNeeded().empty())
        return PlaceNeededEnd(report, lastMessage, fileName, workingFolder);
    if (exitCode == 0 && report.NothingToRepair()) {
        Box box{Severity::Information, words::AllIntact(shape, name),
                u"There was nothing to repair, and nothing was written.", {}};
        return {Outcome::Success, box.heading, box};
    }
    if (exitCode == 0 && !report.Rebuilt().empty()) {
        std::u16string body =
            u"These shares were rebuilt from the intact ones, and every pair of shares was checked to restore " + name +
            u":";
        std::u16string openFolder;
        for (int n = 1; n <= shape.shares; ++n) {
            const RebuiltShare* made[2] = {nullptr, nullptr};
            for (const RebuiltShare& share : report.Rebuilt())
                if (share.number == n) made[share.kind] = &share;
            if (made[0] == nullptr && made[1] == nullptr) continue;
            const RebuiltShare& any = made[0] != nullptr ? *made[0] : *made[1];
            const std::u16string folder = ShownPath(workingFolder, FolderPart(any.path));
            if (openFolder.empty()) openFolder = FolderPart(folder);
            if (made[0] != nullptr && made[1] != nullptr)
                body += u"\nShare folder " + Numeral(n) + u" (its key share and its file share): " + folder;
            else
                body += u"\nThe " + std::u16string(made[0] != nullptr ? u"key" : u"file") + u" share of share folder " +
                        Numeral(n) + u": " + ShownPath(workingFolder, any.path);
        }
        // The share folders made again whole: the one that was not found may
        // still exist, and would then be one too many.
        std::vector<int> madeAgain;
        for (int n = 1; n <= shape.shares; ++n)
            if (!report.FoldersMade()[static_cast<std::size_t>(n - 1)].empty()) madeAgain.push_back(n);
        if (placesChosen)
            body += madeAgain.size() == 1 ? u"\nThe share folder made again is in the place chosen, apart from the others."
                                          : u"\nThe share folders made again are in the places chosen, apart from the others.";
        else
            body += u"\nMove each share folder named here back to its own place, apart from the other " +
                    Count(shape.shares - 1) +
                    u" (a share folder that was lost is made again beside the one the repair started from).";
        if (!madeAgain.empty()) {
            std::u16string named = ShareFoldersNumbered(madeAgain);
            named[0] = u'S';
            const bool one = madeAgain.size() == 1;
            body += u"\n" + named + (one ? u" was" : u" were") + u" not found: if " +
                    (one ? u"it still exists" : u"they still exist") +
                    u" somewhere (on a drive that was not connected, say), " +
                    (one ? u"it is now one share folder too many: delete it."
                         : u"they are now share folders too many: delete them.");
        }
        if (!kept.empty()) {
            body += kept.size() == 1 ? u"\nThe share it replaced is kept beside it, renamed, in case it belongs to "
                                       u"another protection:"
                                     : u"\nThe shares they replaced are kept beside them, renamed, in case one "
                                       u"belongs to another protection:";
            for (const KeptFile& file : kept) body += u"\n" + file.path + u" (" + SizeText(file.bytes) + u")";
            body += u"\nOnce " + std::u16string(words::kCheckVerb) + u" says that all " + Count(shape.shares) +
                    u" share folders are intact, " + (kept.size() == 1 ? u"it" : u"they") + u" may be deleted.";
        }
        body += u"\nA repair cannot revoke a share: a share that was lost or replaced still restores " + name +
                u" with any " + Count(shape.threshold - 1) +
                u" of the others. If it may be in someone else's hands, protect " + name +
                u" again (a new key) and delete the old share folders.";
        Box box{Severity::Information, u"The shares of " + name + u" are repaired", body, openFolder};
        return {Outcome::Success, box.heading, box};
    }
    if (exitCode == 0) {
        Box box{Severity::Information, u"The shares of " + name + u" are repaired",
                FailureText(shape, lastMessage, u""), {}};
        return {Outcome::Success, box.heading, box};
    }
    std::u16string body;
    switch (exitCode) {
    case 23:
        body = u"Fewer than " + Count(shape.threshold) +
               u" intact shares of a kind were found, so nothing can be rebuilt, and nothing was written.\n";
        break;
    case 21: body = u"A rebuilt share could not be written; no share was left half-written.\n"; break;
    case 22: body = u"The repaired shares did not pass the check of every pair.\n"; break;
    default: break;
    }
    body += FailureText(shape, lastMessage, shareFolder);
    if (exitCode == 23)
        body += u"\nLook for other copies of the share folders: any " + Count(shape.threshold) +
                u" intact ones restore the file.";
    if (exitCode == 22) body += u"\nCheck with Tessaron tells which shares are intact now.";
    const std::u16string words = name + (exitCode == 23 ? u" cannot be repaired" : u" could not be repaired");
    Box box{Severity::Error, words, body, {}};
    // Too few found to rebuild from: another share folder may be the way.
    box.offersAnotherShare = exitCode == 23 && report.ToldOfShares() && !FoldersNotFound(report).empty();
    return {Outcome::Failure, words, box};
}

RunEnd SetBusyEnd(std::u16string_view fileName, std::u16string_view lastMessage) {
    const std::u16string name(fileName);
    Box box{Severity::Warning, u"Another run is working on " + name,
            u"Another Tessaron window, or the share tool started elsewhere, is working on the share folders of " + name +
                u" right now, so nothing was done here. Let that run finish, then try again.",
            {}};
    if (!lastMessage.empty()) box.body += u"\n" + ToolSaid(lastMessage);
    return {Outcome::Warning, box.heading, box};
}

Box StoppedBox(std::u16string_view fileName, std::u16string_view workingFolder,
               const std::vector<std::u16string>& foldersLeft) {
    return Box{Severity::Warning, u"Protecting " + std::u16string(fileName) + u" was stopped",
               u"Its shares had been written, so these share folders stay, though not every pair of them was "
               u"checked:" +
                   Lines(workingFolder, foldersLeft) + u"\nDelete them, or check them with Check with Tessaron.",
               std::u16string(workingFolder)};
}

}  // namespace keelwin
