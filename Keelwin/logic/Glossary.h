#pragma once
// The user's words, one home for each: every text the front-end shows takes
// its terms from here, so that a box, the title and the status line call one
// thing by one name. The user sees three share folders, each holding a key
// share and a file share; the tool's own terms (pairs, hashes, x-coordinates)
// stay in its log, behind Details.
#include <string>
#include <string_view>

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

// "All three share folders of report.pdf are intact": a set with nothing
// wrong, said by the share folders the user sees, never by its six shares.
inline std::u16string AllIntact(std::u16string_view fileName) {
    return u"All three share folders of " + std::u16string(fileName) + u" are intact";
}
// "report.pdf can still be restored, but not every share folder is intact":
// the title and the box say it alike.
inline std::u16string StillRestorable(std::u16string_view fileName) {
    return std::u16string(fileName) + u" can still be restored, but not every share folder is intact";
}

}  // namespace keelwin::words
