#pragma once
// What a run is asked to do: one value, filled from the variables when the
// tool starts without arguments (requestFromVariables, entry.cpp) and from
// the arguments when it starts with them (parseCommandLine,
// command_line.cpp), so that both runs go through the same stages with the
// same inputs. A field is added here and in those two fillers.
#include "messages/operations.h"

#include <string>
#include <vector>

namespace entry {

struct Request {
    messages::Operation operation = messages::Operation::Split;
    // The file to protect, or a share folder, by its name in the working
    // folder.
    std::string name;
    // Where a split puts its share folders, or where a reader looks for
    // further shares: one path a folder, as given.
    std::vector<std::string> furtherFolders;
    // The folder that receives a restored file (empty: the working folder).
    std::string restoreTo;
    // Where a repair makes share folders that are gone, one a folder, in the
    // order of their numbers.
    std::vector<std::string> repairTo;

    bool operator==(const Request&) const = default;
};

}  // namespace entry
