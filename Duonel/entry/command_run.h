#pragma once
// A run started with arguments: help, version and usage errors answered at
// once; otherwise the arguments' request, run as the variables' would be, in
// the folder that holds its target, without the pauses when asked or when a
// person watches (standard error a terminal, which then shows a progress
// line).
#include "entry/entry.h"

#include <string>
#include <vector>

namespace entry {

// The exit code.
int runCommandLine(RunContext ctx, const std::vector<std::string>& args);

}  // namespace entry
