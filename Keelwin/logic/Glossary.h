#pragma once
// The user's words, one home for each: every text the front-end shows takes
// its terms from here, so that a box, the title and the status line call one
// thing by one name. The user sees share folders (three of the default
// shape), each holding a key share and a file share; the tool's own terms
// (pairs, hashes, x-coordinates) stay in its log, behind Details. Counts are
// the set's shape's, spelt as the tool's sentences spell them.
#include "messages/messages.h"
#include "shareset/shape.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace keelwin::words {

// What a split makes and a restore reads, as the user sees it on disk.
inline constexpr std::u16string_view kShareFolder = u"share folder";
inline constexpr std::u16string_view kShareFolders = u"share folders";
// The verbs in Explorer's menu and on the buttons that lead to them.
inline constexpr std::u16string_view kProtectVerb = u"Protect with Tessaron";
inline constexpr std::u16string_view kPlacesVerb = u"Protect to three places with Tessaron\u2026";
inline constexpr std::u16string_view kRestoreVerb = u"Restore with Tessaron";
inline constexpr std::u16string_view kCheckVerb = u"Check with Tessaron";
inline constexpr std::u16string_view kRepairVerb = u"Repair with Tessaron";
// The choice in a box that opens the folder picker for another share folder.
inline constexpr std::u16string_view kFindAnotherShare = u"Find another share folder\u2026";
// Where a failure's own words (the tool's sentence, the system's call) go.
inline constexpr std::u16string_view kDetails = u"Details: ";

// A count in words ("two", "three"; "Two" with a capital), as the tool's
// sentences spell it.
inline std::u16string Count(int n, bool capital = false) {
    const std::string word = messages::countWord(n, capital);
    return std::u16string(word.begin(), word.end());
}
// A share folder's or a place's number, in digits ("Share folder 12").
inline std::u16string Numeral(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}
// Items as a sentence lists them: "1", "1 and 3", "1, 2 and 3", with `last`
// ("and", "or") before the last one.
inline std::u16string Listed(const std::vector<std::u16string>& items, std::u16string_view last) {
    std::u16string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i + 1 == items.size() && i != 0) {
            text += u' ';
            text += last;
            text += u' ';
        } else if (i != 0) {
            text += u", ";
        }
        text += items[i];
    }
    return text;
}

// "All three share folders of report.pdf are intact": a set with nothing
// wrong, said by the share folders the user sees, never by its shares of
// each kind (six of the default shape).
inline std::u16string AllIntact(const share_set::Shape& shape, std::u16string_view fileName) {
    return u"All " + Count(shape.shares) + u" share folders of " + std::u16string(fileName) + u" are intact";
}
// "report.pdf can still be restored, but not every share folder is intact":
// the title and the box say it alike.
inline std::u16string StillRestorable(std::u16string_view fileName) {
    return std::u16string(fileName) + u" can still be restored, but not every share folder is intact";
}

}  // namespace keelwin::words
