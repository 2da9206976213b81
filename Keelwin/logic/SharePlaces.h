#pragma once
// Where a run found the share folders of its set, from the tool's lines:
// each share folder it found a share of, the folder that holds it (its
// place), and whether those places are one (the set lives together, as a
// protection beside the file leaves it) or several (it is kept apart, as a
// protection to places leaves it). A share folder kept apart that a run did
// not find was not looked for where it is: it is not missing, only not
// found.
#include "logic/ShareReport.h"

#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

struct FoundFolder {
    int number = 0;
    std::u16string folder;  // full, as the user reads it
    std::u16string place;   // the folder that holds it
    bool operator==(const FoundFolder&) const = default;
};

// The share folders the run found a share of (read, or judged by a check
// though not intact), in the order of their numbers; paths made full
// against the working folder.
std::vector<FoundFolder> FoundFolders(const ShareReport& report, std::u16string_view workingFolder);

// Whether the share folders found stand in more than one place (compared as
// Windows compares names).
bool KeptApart(const std::vector<FoundFolder>& found);

// The share folders of the set the run found no share of, by number.
std::vector<int> FoldersNotFound(const ShareReport& report);

}  // namespace keelwin
