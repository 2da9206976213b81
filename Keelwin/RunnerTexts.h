#pragma once
// The texts the front-end shows beside the share tool's own lines: its
// questions, and what a message box adds to the fixed first line so that
// the user knows what to do next.
#include "ShareReport.h"

#include <string>
#include <string_view>

namespace keelwin {

// The caption of the message boxes whose caption is the product's.
inline constexpr std::u16string_view kProductName = u"Tessaron";

// The status line of a dialog started without a path.
inline constexpr std::u16string_view kUsageHint =
    u"Right-click a file and choose Protect with Tessaron, or a Vesk folder and choose Restore with Tessaron";
// The same in the log box, whose lines do not wrap: broken after its comma,
// so that the whole of it is in view (the status line cuts it off), then
// the checking verb and the command line's forms.
std::u16string UsageHintInLines();

// Advice after a failure to find or start the share tool.
inline constexpr std::u16string_view kReinstallAdvice = u"Tessaron is not installed correctly: reinstall it";

// What a run does to the named file.
enum class Operation { Protect, Restore, Check };

// Asked when the dialog is closed while the tool works on the named file.
std::u16string StopQuestion(Operation operation, std::u16string_view fileName);

// Said (and shown above the folder picker) when a restore or a check found
// fewer than two shares of the named file.
std::u16string AnotherShareRequest(std::u16string_view fileName);

// The box that ends a check: its text and its icon.
enum class Severity { Information, Warning, Error };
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

// Asked before a restore that would replace an existing file; changed is
// the file's last change as the user's settings write date and time.
std::u16string ReplaceQuestion(std::u16string_view fileName, std::u16string_view changed);

// Said instead of starting a split when one of its share folders is there.
std::u16string ShareFolderExists(std::u16string_view folderName);

// The text of the box after a run that failed: "Completed with errors.",
// then the tool's last message, when it wrote one. When that message says
// that fewer than two shares were found, the advice follows how to put two
// of the share folders together, named after the folder the restore was
// started from.
std::u16string FailureText(std::u16string_view lastMessage, std::u16string_view shareFolder);

}  // namespace keelwin
