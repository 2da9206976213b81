/*
 * Works out which drives the chosen places share, words the questions and messages about them, and
 * computes where the window's controls go. Each function works from its arguments alone and keeps
 * no state, so the caller looks up volumes and drives first and passes them in. The groups that
 * PlacesOnOneVolume finds are the form SameVolumeQuestion takes. Row and share folder numbers
 * count from 1, while the vectors are indexed from 0.
 */
#include "logic/Places.h"
#include "logic/AsciiCase.h"
#include "logic/Glossary.h"

namespace keelwin {

std::vector<std::u16string> StartingPlaces(const share_set::Shape& shape, const std::vector<std::u16string>& given,
                                           std::u16string_view besideFile) {
    std::vector<std::u16string> rows;
    // The shape sets the number of rows, not the folders given: with three shares and one folder
    // given, row 1 gets that folder and rows 2 and 3 get besideFile.
    for (std::size_t n = 0; n < static_cast<std::size_t>(shape.shares); ++n)
        rows.push_back(n < given.size() ? given[n] : std::u16string(besideFile));
    return rows;
}

// Each row not yet grouped is compared with the rows after it, so groups come out by their lowest
// row and the numbers within a group ascend. Volumes "V", "W", "v" and an empty one give the
// single group {1, 3}.
std::vector<std::vector<int>> PlacesOnOneVolume(const std::vector<std::u16string>& volumes) {
    std::vector<std::vector<int>> groups;
    std::vector<bool> grouped(volumes.size());
    for (std::size_t a = 0; a < volumes.size(); ++a) {
        // A row taken into an earlier group must not start another, or three rows on one volume
        // would give {1, 2, 3} and then {2, 3}. Unknown volumes are passed over, since two empty
        // names would compare equal without being known to be one drive.
        if (grouped[a] || volumes[a].empty()) continue;
        std::vector<int> group{static_cast<int>(a) + 1};
        for (std::size_t b = a + 1; b < volumes.size(); ++b)
            // Volume names compare without regard to case, as the system's do.
            if (!grouped[b] && SameWithoutCase(volumes[a], volumes[b])) {
                group.push_back(static_cast<int>(b) + 1);
                grouped[b] = true;
            }
        // A row that matched nothing is a group of one and is dropped here, so any group returned
        // means a real clash.
        if (group.size() > 1) groups.push_back(group);
    }
    return groups;
}

Box SameVolumeQuestion(const share_set::Shape& shape, const std::vector<std::vector<int>>& groups,
                       std::u16string_view fileName) {
    if (groups.empty()) return {};
    const std::vector<int>& group = groups.front();
    const int count = static_cast<int>(group.size());
    Box box;
    box.severity = Severity::Warning;
    // With every place on one drive the row numbers would add nothing, so the heading says "All"
    // and the body "every share".
    if (count == shape.shares) {
        box.heading = u"All " + words::Count(count) + u" places are on the same drive";
        box.body = u"Whoever has that drive has every share of ";
    } else {
        std::vector<std::u16string> rows;
        for (const int n : group) rows.push_back(words::Numeral(n));
        box.heading = u"Places " + words::Listed(rows, u"and") + u" are on the same drive";
        box.body = u"Whoever has that drive has " + words::Count(count) + u" shares of ";
    }
    box.body += fileName;
    // The clause depends on the threshold: for places 1 and 3 on one drive, count is 2, which adds
    // it when two shares restore the file and leaves it out when three are needed.
    if (count >= shape.threshold) box.body += u", enough to restore it";
    box.body += u", and one lost drive loses them together. Protect to these places all the same?";
    box.act = u"Protect to these places";
    box.keep = u"Choose other places";
    return box;
}

std::vector<OfferedDrive> OfferedDrives(const std::vector<Drive>& drives,
                                        const std::vector<std::pair<int, std::u16string>>& found) {
    // Two lists keep the order given within each kind; the held drives are joined after the free
    // ones at the end.
    std::vector<OfferedDrive> free, held;
    for (const Drive& drive : drives) {
        std::vector<std::u16string> numbers;
        // A found share folder whose volume is unknown is skipped, as its empty name would
        // otherwise match a drive whose volume is unknown too.
        for (const auto& [n, volume] : found)
            if (!volume.empty() && SameWithoutCase(volume, drive.volume)) numbers.push_back(words::Numeral(n));
        std::vector<std::u16string> said;
        if (drive.removable) said.push_back(u"removable drive");
        if (!numbers.empty())
            said.push_back((numbers.size() == 1 ? u"holds share folder " : u"holds share folders ") +
                           words::Listed(numbers, u"and"));
        std::u16string text = drive.root;
        for (std::size_t i = 0; i < said.size(); ++i) text += (i == 0 ? u" (" : u", ") + said[i];
        if (!said.empty()) text += u")";
        (numbers.empty() ? free : held).push_back({drive.root, text, !numbers.empty()});
    }
    free.insert(free.end(), held.begin(), held.end());
    return free;
}

namespace {

// Starts in lower case because most callers put it inside a sentence; RebuildIntro, which begins
// with it, raises the first letter itself.
std::u16string ShareFoldersNamed(const std::vector<int>& numbers) {
    std::vector<std::u16string> named;
    for (const int n : numbers) named.push_back(words::Numeral(n));
    return (numbers.size() == 1 ? u"share folder " : u"share folders ") + words::Listed(named, u"and");
}

}  // namespace

std::u16string RebuildCaption(std::u16string_view fileName, const std::vector<int>& rebuilt) {
    return u"Rebuild " + ShareFoldersNamed(rebuilt) + u" of " + std::u16string(fileName);
}

std::u16string RebuildIntro(std::u16string_view fileName, const std::vector<int>& rebuilt) {
    std::u16string named = ShareFoldersNamed(rebuilt);
    // Relies on ShareFoldersNamed beginning with "share" whatever the numbers are; rewording it
    // means changing this line too.
    named[0] = u'S';
    return named + u" of " + std::u16string(fileName) + (rebuilt.size() == 1 ? u" is" : u" are") +
           u" made again from the others. Choose a place on a drive that holds none of them (those come first in "
           u"the list), so that no drive holds two.";
}

std::u16string RebuildLabel(int n) {
    // The ampersand makes the next character the row's access key. For 10 that would be the "1"
    // that share folder 1 already uses, so two-digit numbers get none.
    return (n < 10 ? u"Share folder &" : u"Share folder ") + words::Numeral(n) + u":";
}

Box RebuildOnOneDriveQuestion(const share_set::Shape& shape, std::u16string_view fileName, int n,
                              const std::vector<int>& there) {
    // Share folder n would join those already there, hence the one added: with share folder 1 on
    // the drive and a threshold of 2, count is 2 and the text says that this is enough to restore
    // the file.
    const int count = static_cast<int>(there.size()) + 1;
    Box box{Severity::Warning,
            u"Share folder " + words::Numeral(n) + u" would be on the same drive as " + ShareFoldersNamed(there),
            u"Whoever has that drive would have " + words::Count(count) + u" shares of " + std::u16string(fileName) +
                (count >= shape.threshold ? u", enough to restore it," : u",") +
                u" and one lost drive would lose them together. Rebuild it there all the same?",
            {}};
    box.act = u"Rebuild it there";
    box.keep = u"Choose another place";
    return box;
}

std::u16string RebuildPlaceMissing(int n) { return u"Choose a place for share folder " + words::Numeral(n) + u"."; }

std::u16string RebuildPlaceNotAFolder(int n, std::u16string_view folder) {
    return u"The place for share folder " + words::Numeral(n) + u" cannot be found:\n" + std::u16string(folder) +
           u"\nChoose a folder with Browse\u2026, or connect its drive.";
}

std::u16string RebuildPlaceTaken(int n, std::u16string_view folder) {
    // The text names the choices "Cancel" and "Find another share folder" by their captions, so it
    // has to change along with them.
    return u"There is a share folder " + words::Numeral(n) + u" there already:\n" + std::u16string(folder) +
           u"\nIt may be the one the repair did not find: choose Cancel, then Find another share folder\u2026 to check "
           u"it with the others. Or choose another place.";
}

std::u16string PlacesCaption(const share_set::Shape& shape, std::u16string_view fileName) {
    return u"Protect " + std::u16string(fileName) + u" to " + words::Count(shape.shares) + u" places";
}

std::u16string PlacesIntro(const share_set::Shape& shape, std::u16string_view fileName) {
    return u"Each of the " + words::Count(shape.shares) + u" share folders of " + std::u16string(fileName) +
           u" is made in its own place. Any " + words::Count(shape.threshold) +
           u" of them restore it, so choose places apart: two USB drives and a cloud folder, say.";
}

std::u16string PlaceLabel(int n) { return (n < 10 ? u"Place &" : u"Place ") + words::Numeral(n) + u":"; }

std::u16string PlaceBrowseTitle(int n, std::u16string_view fileName) {
    return u"Choose place " + words::Numeral(n) + u" for a share folder of " + std::u16string(fileName);
}

std::u16string PlaceMissing(int n) { return u"Choose a folder for place " + words::Numeral(n) + u"."; }

std::u16string PlaceNotAFolder(int n, std::u16string_view folder) {
    return u"Place " + words::Numeral(n) + u" cannot be found:\n" + std::u16string(folder) +
           u"\nChoose a folder with Browse\u2026, or connect its drive.";
}

// For three rows and a label width of 32, the rows start at 39, 59 and 79, the buttons at 105, and
// the height is 126.
PlacesLayout LayOutPlaces(int rows, int labelWidth) {
    // The window is 300 units wide with a margin of 7; the text above the
    // rows ends at 33.
    constexpr int kFirstRow = 39, kRowHeight = 20, kGapAboveButtons = 6, kButtonHeight = 14, kMargin = 7;
    PlacesLayout layout;
    for (int r = 0; r < rows; ++r) {
        const int top = kFirstRow + r * kRowHeight;
        // The label's text stands on the folder's text line.
        const int folder = kMargin + labelWidth + 3;
        // The folder box always ends at 238, five units before Browse, so its width is whatever
        // the label leaves: 196 for a label of 32. Browse ends at 293, which keeps the margin of 7
        // on the right.
        layout.rows.push_back({{kMargin, top + 2, labelWidth, 8}, {folder, top, 238 - folder, 14}, {243, top, 50, 14}});
    }
    const int buttons = kFirstRow + rows * kRowHeight + kGapAboveButtons;
    layout.protect = {189, buttons, 50, kButtonHeight};
    layout.cancel = {243, buttons, 50, kButtonHeight};
    layout.width = 300;
    layout.height = buttons + kButtonHeight + kMargin;
    return layout;
}

}  // namespace keelwin
