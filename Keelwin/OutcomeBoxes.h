#pragma once
// How a run ends, in the user's words: what the status line and the title
// say, the colour the bar takes, and the box that follows, which names the
// file and where things are. Every verdict comes from the tool's exit code
// and its own lines, never from the front-end's hopes.
#include "Box.h"
#include "ProgressBar.h"
#include "ShareReport.h"

#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

struct RunEnd {
    Outcome outcome;
    std::u16string words;  // the status line's and the title's
    Box box;
};

// A path the tool named (relative to its working folder, or full; with "/"
// or "\") as the user reads it: full, with backslashes.
std::u16string ShownPath(std::u16string_view workingFolder, std::u16string_view toolPath);

// After a protection. foldersLeft: the share folders there after a failed
// run, by name (a failed split removes those that hold nothing).
RunEnd ProtectEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                  std::u16string_view fileName, std::u16string_view workingFolder,
                  const std::vector<std::u16string>& foldersLeft);

// After a restore of fileName from the share folder named shareFolder.
RunEnd RestoreEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                  std::u16string_view fileName, std::u16string_view shareFolder, std::u16string_view workingFolder);

// After a protection to three places: places are the three folders (full
// paths) that share folders 1, 2 and 3 were to be made in. foldersLeft: the
// share folders there after a failed run, by their full paths.
RunEnd ProtectToPlacesEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                          std::u16string_view fileName, std::u16string_view workingFolder,
                          const std::vector<std::u16string>& places, const std::vector<std::u16string>& foldersLeft);

// After a repair of the share set of fileName, started from the share
// folder named shareFolder.
RunEnd RepairEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                 std::u16string_view fileName, std::u16string_view shareFolder, std::u16string_view workingFolder);

// After a check. A set that can still be restored but is not intact gets
// the offer to repair it.
RunEnd CheckEnd(unsigned long exitCode, const ShareReport& report, std::u16string_view lastMessage,
                std::u16string_view fileName);

// After a protection the user stopped, with share folders left (a stop
// removes them only before the shares are placed).
Box StoppedBox(std::u16string_view fileName, std::u16string_view workingFolder,
               const std::vector<std::u16string>& foldersLeft);

}  // namespace keelwin
