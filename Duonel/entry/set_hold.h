#pragma once
// The share sets a run works on, held for the whole run, so that a second
// run on any of them (from the command line, the variables or the
// front-end) is refused at once rather than work beside this one.
#include "entry/request.h"

namespace entry {

// Holds the lock of each set the request works on (shareset/set_lock.h): the
// set in the working folder, and the set in each place a protection makes
// its share folders in or a reader looks for shares in. The locks stay held
// until the process ends. False when another run holds one of them; true
// otherwise, also when the system cannot lock at all (the run then goes on
// as it would without the locks).
bool holdSetsOf(const Request& request);

}  // namespace entry
