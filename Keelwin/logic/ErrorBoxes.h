#pragma once
// The boxes that end a run before the share tool has done anything: the
// target is not there, its folder cannot be worked in, the tool cannot be
// found or started. Each says in plain words what went wrong with which path
// and what to do, and keeps the system's call, error number and text as a
// detail for whoever helps.
#include "logic/Box.h"

#include <string>
#include <string_view>

namespace keelwin {

enum class Problem {
    TargetNotFound,     // subject: the target's path
    TargetDenied,       // subject: the target's path
    TargetUnusable,     // subject: the target's path
    FolderTooLong,      // subject: the working folder
    FolderUnusable,     // subject: the working folder
    ToolNotRegistered,  // subject: the registry key or value that should name the tool's folder
    ToolNotStarted,     // subject: the tool's path
    ToolNotPrepared,    // no subject: the pipes or the environment could not be made
};

// What the system reported: the call that failed (empty when none did), its
// error number and the system's text for it.
struct SystemError {
    std::u16string call;
    unsigned long number = 0;
    std::u16string text;
};

// The problem a failed look at the target means, by the system's error.
Problem TargetProblem(unsigned long error);

Box ProblemBox(Problem problem, std::u16string_view subject, const SystemError& error);

}  // namespace keelwin
