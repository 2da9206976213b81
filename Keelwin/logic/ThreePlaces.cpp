#include "logic/ThreePlaces.h"
#include "logic/AsciiCase.h"
#include "shareset/share_count.h"

namespace keelwin {

namespace {

std::u16string Number(int n) { return std::u16string(1, static_cast<char16_t>(u'0' + n)); }

}  // namespace

std::array<std::u16string, share_set::kShares> StartingPlaces(const std::vector<std::u16string>& given,
                                                              std::u16string_view besideFile) {
    std::array<std::u16string, share_set::kShares> rows;
    for (std::size_t n = 0; n < rows.size(); ++n) rows[n] = n < given.size() ? given[n] : std::u16string(besideFile);
    return rows;
}

std::vector<std::vector<int>> PlacesOnOneVolume(const std::array<std::u16string, share_set::kShares>& volumes) {
    std::vector<std::vector<int>> groups;
    std::array<bool, share_set::kShares> grouped{};
    for (int a = 0; a < share_set::kShares; ++a) {
        if (grouped[a] || volumes[a].empty()) continue;
        std::vector<int> group{a + 1};
        for (int b = a + 1; b < share_set::kShares; ++b)
            // Volume names compare without regard to case, as the system's do.
            if (!grouped[b] && SameWithoutCase(volumes[a], volumes[b])) {
                group.push_back(b + 1);
                grouped[b] = true;
            }
        if (group.size() > 1) groups.push_back(group);
    }
    return groups;
}

std::u16string SameVolumeQuestion(const std::vector<std::vector<int>>& groups, std::u16string_view fileName) {
    if (groups.empty()) return {};
    const std::vector<int>& group = groups.front();
    std::u16string text;
    if (static_cast<int>(group.size()) == share_set::kShares)
        text = u"All three places are on the same drive: whoever has that drive has every share of ";
    else
        text = u"Places " + Number(group[0]) + u" and " + Number(group[1]) +
               u" are on the same drive: whoever has that drive has two shares of ";
    text += fileName;
    text += u", enough to restore it, and one lost drive loses them together.\nProtect to these places all the same?";
    return text;
}

std::u16string PlacesCaption(std::u16string_view fileName) {
    return u"Protect " + std::u16string(fileName) + u" to three places";
}

std::u16string PlacesIntro(std::u16string_view fileName) {
    return u"Each of the three share folders of " + std::u16string(fileName) +
           u" is made in its own place. Any two of them restore it, so choose places apart: two USB drives and a "
           u"cloud folder, say.";
}

std::u16string PlaceBrowseTitle(int n, std::u16string_view fileName) {
    return u"Choose place " + Number(n) + u" for a share folder of " + std::u16string(fileName);
}

std::u16string PlaceMissing(int n) { return u"Choose a folder for place " + Number(n) + u"."; }

std::u16string PlaceNotAFolder(int n, std::u16string_view folder) {
    return u"Place " + Number(n) + u" cannot be found:\n" + std::u16string(folder) +
           u"\nChoose a folder with Browse\u2026, or connect its drive.";
}

}  // namespace keelwin
