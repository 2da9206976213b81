#pragma once
// The texts the front-end shows beside the share tool's own lines: its
// questions, and what a message box adds to the fixed first line so that
// the user knows what to do next.
#include "Box.h"
#include "ShareReport.h"

#include <string>
#include <string_view>

namespace keelwin {

// The product's name: the caption of its boxes, the end of its title.
inline constexpr std::u16string_view kProductName = kBoxCaption;

// The status line of a dialog started without a path.
inline constexpr std::u16string_view kUsageHint =
    u"Right-click a file and choose Protect with Tessaron, or a Vesk folder and choose Restore with Tessaron";
// The same in the log box, whose lines do not wrap: broken after its comma,
// so that the whole of it is in view (the status line cuts it off), then
// the checking verb and the command line's forms.
std::u16string UsageHintInLines();

// What a run does to the named file.
enum class Operation { Protect, Restore, Check, Repair };

// What stopping the run now leaves behind.
enum class StopLeaves {
    FoldersRemoved,      // a protection before its shares are placed: the share folders go
    SharesUnchecked,     // a protection whose shares are placed: the folders stay, not every pair checked
    NothingWritten,      // a restore: the file is only written once it is whole
    CheckWritesNothing,  // a check
    NoSharePlaced,       // a repair before its rebuilt shares are placed: every share stays as it is
    RepairUnchecked,     // a repair whose rebuilt shares are placed: they stay, not every pair checked
    WorkDone,            // the tool has done its work and only pauses before it ends: nothing to stop
};

// Asked when the dialog is closed while the tool works on the named file:
// whether to stop, and what stopping now leaves behind.
std::u16string StopQuestion(Operation operation, std::u16string_view fileName, StopLeaves leaves);

// Beside the Cancel button while the tool runs: what Cancel leaves behind
// (empty once there is nothing to stop).
std::u16string CancelHint(StopLeaves leaves, std::u16string_view fileName);

// Said (and shown above the folder picker) when a restore or a check found
// fewer than two shares of the named file.
std::u16string AnotherShareRequest(std::u16string_view fileName);

// The box that ends a check: its text and its icon.
struct CheckOutcome {
    Severity severity;
    std::u16string text;
};
// From the check's exit code (0 all intact, 24 restorable, 23 lost), its
// verdicts on the shares and the file's name: which share folders are
// damaged or missing, and what to do. A check that ended without verdicts
// (the folder named no share set, say) gets the failure text instead.
CheckOutcome CheckOutcomeText(unsigned long exitCode, const ShareReport& report, std::u16string_view fileName,
                              std::u16string_view lastMessage);

// The folder picker's title when it asks for another share of the named file.
std::u16string PickerTitle(std::u16string_view fileName);

// Said when the folder chosen in the picker holds no share of the set the
// run was started from (its share folder's name given), before the picker
// opens again.
std::u16string NoShareThere(std::u16string_view folder, std::u16string_view fileName,
                            std::u16string_view shareFolderName);

// Asked before a restore that would replace an existing file; changed is
// the file's last change as the user's settings write date and time.
std::u16string ReplaceQuestion(std::u16string_view fileName, std::u16string_view changed);

// Said instead of starting a split when one of its share folders is there.
std::u16string ShareFolderExists(std::u16string_view folderName);

// What the box after a failed run says below its heading: the tool's last
// message, as the tool's own word ("The share tool said: ..."). When that
// message says that fewer than two shares were found, the advice follows how
// to put two of the share folders together, named after the folder the
// restore was started from.
std::u16string FailureText(std::u16string_view lastMessage, std::u16string_view shareFolder);

}  // namespace keelwin
