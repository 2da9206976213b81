#pragma once
// A box the front-end shows over its dialog: a heading that says what
// happened in a few words, the text below it (paths, what to do, a detail
// for whoever helps), its icon, the folder an "Open folder" choice opens, and
// whether it offers to repair the share set it tells of.
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// The caption of every box: the product's name.
inline constexpr std::u16string_view kBoxCaption = u"Tessaron";

enum class Severity { Information, Warning, Error };

struct Box {
    Severity severity = Severity::Information;
    std::u16string heading;
    std::u16string body;
    std::u16string openFolder;  // empty: no "Open folder" choice
    // Further folders the same choice opens ("Open folders"): the places of
    // a protection to three places.
    std::vector<std::u16string> moreFolders = {};
    bool offersRepair = false;  // a "Repair" choice, which repairs the set in the same dialog
    // A "Find another share folder…" choice: the folder picker, and the run
    // again with the folder chosen.
    bool offersAnotherShare = false;
    // The choices of a question before a restore: "Restore to Documents"
    // (into this folder; empty: not offered), "Restore to…" (the folder
    // dialog), "Restore here anyway" and "Replace" (an existing file). A box
    // with any of them is a question: Cancel, not OK, closes it without a
    // choice, and its first choice is the one Enter takes.
    std::u16string offersDocuments = {};
    bool offersRestoreTo = false;
    bool offersRestoreHere = false;
    bool offersReplace = false;
    // "Protect again in their place": share folders of a protection that
    // did not finish are replaced by a new protection (an update).
    bool offersProtectAgain = false;
    // "Rebuild elsewhere…": a repair that needs a place for a share folder
    // asks for one (the places window) and runs again with it.
    bool offersRebuildElsewhere = false;
    // A question whose choices all change something: Enter takes Cancel.
    bool cancelByDefault = false;
    // A question of two answers, each a button named by what it does: `act`
    // does what is asked about, `keep` leaves things as they are and is the
    // safe one, which Enter and Esc take. Empty: no such question.
    std::u16string act = {};
    std::u16string keep = {};
};

// Whether the box asks rather than tells.
inline bool IsQuestion(const Box& box) {
    return !box.offersDocuments.empty() || box.offersRestoreTo || box.offersRestoreHere || box.offersReplace ||
           box.offersProtectAgain || box.offersRebuildElsewhere || !box.act.empty();
}

// The box's words as one text: the heading, then the body on the next line.
inline std::u16string TextOf(const Box& box) {
    return box.body.empty() ? box.heading : box.heading + u"\n" + box.body;
}

}  // namespace keelwin
