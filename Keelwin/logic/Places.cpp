#include "logic/Places.h"
#include "logic/AsciiCase.h"
#include "logic/Glossary.h"

namespace keelwin {

std::vector<std::u16string> StartingPlaces(const share_set::Shape& shape, const std::vector<std::u16string>& given,
                                           std::u16string_view besideFile) {
    std::vector<std::u16string> rows;
    for (std::size_t n = 0; n < static_cast<std::size_t>(shape.shares); ++n)
        rows.push_back(n < given.size() ? given[n] : std::u16string(besideFile));
    return rows;
}

std::vector<std::vector<int>> PlacesOnOneVolume(const std::vector<std::u16string>& volumes) {
    std::vector<std::vector<int>> groups;
    std::vector<bool> grouped(volumes.size());
    for (std::size_t a = 0; a < volumes.size(); ++a) {
        if (grouped[a] || volumes[a].empty()) continue;
        std::vector<int> group{static_cast<int>(a) + 1};
        for (std::size_t b = a + 1; b < volumes.size(); ++b)
            // Volume names compare without regard to case, as the system's do.
            if (!grouped[b] && SameWithoutCase(volumes[a], volumes[b])) {
                group.push_back(static_cast<int>(b) + 1);
                grouped[b] = true;
            }
        if (group.size() > 1) groups.push_back(group);
    }
    return groups;
}

std::u16string SameVolumeQuestion(const share_set::Shape& shape, const std::vector<std::vector<int>>& groups,
                                  std::u16string_view fileName) {
    if (groups.empty()) return {};
    const std::vector<int>& group = groups.front();
    const int count = static_cast<int>(group.size());
    std::u16string text;
    if (count == shape.shares) {
        text = u"All " + words::Count(count) +
               u" places are on the same drive: whoever has that drive has every share of ";
    } else {
        std::vector<std::u16string> rows;
        for (const int n : group) rows.push_back(words::Numeral(n));
        text = u"Places " + words::Listed(rows, u"and") + u" are on the same drive: whoever has that drive has " +
               words::Count(count) + u" shares of ";
    }
    text += fileName;
    if (count >= shape.threshold) text += u", enough to restore it";
    text += u", and one lost drive loses them together.\nProtect to these places all the same?";
    return text;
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

PlacesLayout LayOutPlaces(int rows) {
    // The window is 300 units wide with a margin of 7; the text above the
    // rows ends at 33.
    constexpr int kFirstRow = 39, kRowHeight = 20, kGapAboveButtons = 6, kButtonHeight = 14, kMargin = 7;
    PlacesLayout layout;
    for (int r = 0; r < rows; ++r) {
        const int top = kFirstRow + r * kRowHeight;
        // The label's text stands on the folder's text line.
        layout.rows.push_back({{kMargin, top + 2, 32, 8}, {42, top, 196, 14}, {243, top, 50, 14}});
    }
    const int buttons = kFirstRow + rows * kRowHeight + kGapAboveButtons;
    layout.protect = {189, buttons, 50, kButtonHeight};
    layout.cancel = {243, buttons, 50, kButtonHeight};
    layout.width = 300;
    layout.height = buttons + kButtonHeight + kMargin;
    return layout;
}

}  // namespace keelwin
