#pragma once
// The texts the front-end shows around a run, beside the share tool's own
// lines: the usage hint, the questions it asks (before a run, on closing,
// for another share) and the hint beside Cancel. The boxes that end a run
// have their words in OutcomeBoxes, those that end it before the tool
// starts in ErrorBoxes.
#include "logic/Box.h"
#include "logic/StopLeaves.h"
#include "messages/operations.h"
#include "shareset/shape.h"

#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// The product's name: the caption of its boxes, the end of its title.
inline constexpr std::u16string_view kProductName = kBoxCaption;

// The status line of a dialog started without a path.
inline constexpr std::u16string_view kUsageHint =
    u"Right-click a file and choose Protect with Tessaron, or a Vesk folder and choose Restore with Tessaron";
// The same in the log box, whose lines do not wrap: broken after its comma,
// so that the whole of it is in view (the status line cuts it off), then
// the checking verb and the command line's forms (as many /to as the
// shape's share folders).
std::u16string UsageHintInLines(const share_set::Shape& shape);

// Asked when the dialog is closed while the tool works on the named file:
// whether to stop (the heading), what stopping now leaves behind (the text),
// and its two answers by what they do: stopping, named by what it leaves
// ("Stop and remove what was written"), and "Keep going", the default.
Box StopQuestion(messages::Operation operation, std::u16string_view fileName, StopLeaves leaves);

// Beside the Cancel button while the tool runs: what Cancel leaves behind
// (empty once there is nothing to stop).
std::u16string CancelHint(StopLeaves leaves, std::u16string_view fileName);

// Said (and shown above the folder picker) when a restore or a check found
// fewer shares of the named file than restore it (one fewer, as a rule).
std::u16string AnotherShareRequest(const share_set::Shape& shape, std::u16string_view fileName);

// The folder picker's title when it asks for another share of the named file.
std::u16string PickerTitle(std::u16string_view fileName);

// The box shown when the folder chosen in the picker holds no share of the
// set the run was started from (its share folder's name given), before the
// picker opens again: a heading, the folder, and what to choose instead.
Box NoShareThere(const share_set::Shape& shape, std::u16string_view folder, std::u16string_view fileName,
                 std::u16string_view shareFolderName);

// Asked before a restore that would replace an existing file; changed is
// the file's last change as the user's settings write date and time. With
// a folder given (a restore into a folder the user chose), the question
// names it; without, the file is beside the share folder. Its choices:
// restore into another folder (first: it writes over nothing), replace the
// file, or cancel.
Box ReplaceQuestion(std::u16string_view fileName, std::u16string_view changed, std::u16string_view folder = {});

// Asked before a protection whose share folders of an earlier protection
// are all there (folders: by their full paths; made: when that
// protection was made, as the user's settings write date and time, or empty
// when it cannot be told): Replace replaces it by the file as it is now;
// Cancel, the default, runs nothing.
Box ReplaceProtectionQuestion(const share_set::Shape& shape, std::u16string_view fileName, std::u16string_view made,
                              const std::vector<std::u16string>& folders);

// Asked before a protection whose share folders of an earlier protection
// hold no set that restores the file (that protection did not finish; the
// folders by their full paths): "Protect again in their place" replaces
// them with a new protection (an update); Cancel, the default, runs nothing.
Box UnfinishedProtectionQuestion(std::u16string_view fileName, const std::vector<std::u16string>& folders);

// Shown instead of starting a protection when some, not all, share folders
// of an earlier protection of the file are there (folders: each by its full
// path): it names every one, and what to do. The box opens the first one's
// folder.
Box EarlierProtectionBox(const share_set::Shape& shape, std::u16string_view fileName,
                         const std::vector<std::u16string>& folders);

}  // namespace keelwin
