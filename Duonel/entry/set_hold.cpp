/*
 * Derives lock names from the request's folders and takes them one by one, stopping at the first
 * that another run holds.
 */
#include "entry/set_hold.h"
#include "platform/lock.h"
#include "shareset/set_lock.h"

#include <string>
#include <vector>

namespace entry {

bool holdSetsOf(const Request& request) {
    // Held until the process ends: a run is one process.
    static std::vector<platform::HeldLock> held;
    const bool split =
        request.operation == messages::Operation::Split || request.operation == messages::Operation::Update;
    std::vector<std::string> further;
    // Full paths keep a relative folder's lock name from depending on where the run was started.
    for (const std::string& folder : request.furtherFolders) further.push_back(platform::fullPathOf(folder));
    const std::string here = platform::fullPathOf(".");
    for (const std::string& name : share_set::lockNamesOf<char>(split, here, request.name, further)) {
        Result<std::optional<platform::HeldLock>> lock = platform::holdLock(name);
        // An error skips just this name; an empty optional means the lock is taken.
        if (!lock) continue;
        if (!*lock) return false;
        held.push_back(std::move(**lock));
    }
    return true;
}

}  // namespace entry
