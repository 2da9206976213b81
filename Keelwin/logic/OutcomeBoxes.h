#pragma once
// How a run ends, in the user's words: what the status line and the title
// say, the colour the bar takes, and the box that follows, which names the
// file and where things are. Every verdict comes from the tool's exit code
// and its own lines, never from the front-end's hopes.
#include "logic/Box.h"
#include "logic/ProgressBar.h"
#include "logic/ShareReport.h"
#include "logic/WorkingFolder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// What the box after a failed run says below its heading: the tool's last
// message, as the tool's own word ("The share tool said: ..."). When that
// message says that fewer shares were found than restore the file, the
// advice follows how to put that many of the share folders together, named
// after the folder the restore was started from.
std::u16string FailureText(const share_set::Shape& shape, std::u16string_view lastMessage,
                           std::u16string_view shareFolder);

struct RunEnd {
    Outcome outcome;
    std::u16string words;  // the status line's and the title's
    Box box;
};


// After a protection. foldersLeft: the share folders there after a failed
// run, by name (a failed split removes those that hold nothing). A split
// refused by share folders of a protection that did not finish offers to
// protect again in their place (both protections).
RunEnd ProtectEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                  std::u16string_view fileName, std::u16string_view workingFolder,
                  const std::vector<std::u16string>& foldersLeft);

// After a restore of fileName from the share folder named shareFolder.
// restoredIn: the folder the file was written into (a full path), when the
// user chose one; empty: the working folder, beside the share folder.
RunEnd RestoreEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                  std::u16string_view fileName, std::u16string_view shareFolder, std::u16string_view workingFolder,
                  std::u16string_view restoredIn = {});

// After an update, which protected the file again in place of its earlier
// share folders: places are the places of a protection to places of the
// user's choice (full paths), one for each share folder; empty beside the
// file. replacementLeft: after a
// failed run, whether share folders under marked names are still there (a
// replacement that the next update or restore finishes); without them the
// earlier share folders are as they were.
RunEnd UpdateEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                 std::u16string_view fileName, std::u16string_view workingFolder,
                 const std::vector<std::u16string>& places, bool replacementLeft);

// After a protection to places of the user's choice: places are the folders
// (full paths) that share folders 1, 2, ... were to be made in. foldersLeft: the
// share folders there after a failed run, by their full paths; earlierBeside:
// share folders of an earlier protection still beside the file (which
// restore its earlier version alone), named with what to do.
RunEnd ProtectToPlacesEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                          std::u16string_view fileName, std::u16string_view workingFolder,
                          const std::vector<std::u16string>& places, const std::vector<std::u16string>& foldersLeft,
                          const std::vector<std::u16string>& earlierBeside = {});

// A file a repair kept beside a share it rebuilt (the share it replaced,
// renamed): its full path and size.
struct KeptFile {
    std::u16string path;
    std::uint64_t bytes = 0;
};

// After a repair of the share set of fileName, started from the share
// folder named shareFolder; kept: the replaced shares found beside the
// rebuilt ones; placesChosen: the share folders made again went into places
// the user chose. A repair that needs a place for a share folder of a set
// kept apart (it wrote nothing) asks where, or offers to find the share
// folder instead.
RunEnd RepairEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                 std::u16string_view fileName, std::u16string_view shareFolder, std::u16string_view workingFolder,
                 const std::vector<KeptFile>& kept = {}, bool placesChosen = false);

// The box that ends a check: its text and its icon.
struct CheckOutcome {
    Severity severity;
    std::u16string text;
};
// From the check's exit code (0 all intact, 24 restorable, 23 lost), its
// verdicts on the shares and the file's name: which share folders are
// damaged or missing, and what to do. A check that ended without verdicts
// (the folder named no share set, say) gets the failure text instead. Of a
// set kept apart (the share folders found in more than one place, made full
// against the working folder), a share folder not found is one the check
// did not look for where it is kept: it is not called missing.
CheckOutcome CheckOutcomeText(unsigned long exitCode, const ShareReport& report, std::u16string_view fileName,
                              std::u16string_view lastMessage, std::u16string_view workingFolder = {});

// After a check. A set that can still be restored but is not intact gets
// the offer to repair it; one with a share folder not found, the offer of
// another share folder.
RunEnd CheckEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                std::u16string_view fileName, std::u16string_view workingFolder = {});

// Instead of a run's outcome when another run works on the named file's
// share set (the tool said so, or its lock was held before anything
// started): nothing was done. lastMessage: the tool's own word, when it ran.
RunEnd SetBusyEnd(std::u16string_view fileName, std::u16string_view lastMessage = {});

// After a protection the user stopped, with share folders left (a stop
// removes them only before the shares are placed).
Box StoppedBox(std::u16string_view fileName, std::u16string_view workingFolder,
               const std::vector<std::u16string>& foldersLeft);

}  // namespace keelwin
