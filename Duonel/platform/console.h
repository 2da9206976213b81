#pragma once
// What a person at a terminal gives the tool and sees of it: the arguments
// as typed, the folder the shell was in, and standard error as the place of
// a progress line when it is a terminal. One implementation per platform
// (console_posix.cpp, console_win.cpp).
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> commandArguments(int argc, char** argv);

// The process's current folder, absolute; empty when it cannot be told.
std::string currentFolder();
// Makes `folder` the current folder; the system's reason when it cannot.
bool changeFolder(const std::string& folder, std::string& reason);

// True when standard error is a terminal (a console on Windows) that a
// person watches, rather than a pipe or a file.
bool stderrIsTerminal();
// Writes the whole text to standard error, unbuffered. Failures are ignored.
void writeStderr(std::string_view text);

}  // namespace platform
