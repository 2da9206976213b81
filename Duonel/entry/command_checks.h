#pragma once
// What a command makes sure of before it runs, in the folder it works in,
// so that a wrong input is told in one line before anything is made or a
// share is read: its target is there and is what the command takes (a file
// to protect, a share folder), every folder given is a folder, three places
// are three folders, and a restore replaces no file unasked. A run by the
// variables checks none of this: its stages tell such failures as entries,
// as they always have.
#include "entry/command_line.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace entry {

struct Checked {
    // Why the command cannot run (exit code 2), for its line on standard
    // error; nothing: it can.
    std::optional<std::string> refusal;
    // What it should know before the run goes on (places on one disk).
    std::vector<std::string> warnings;
    // The size of the file the run passes along (to protect, or restored
    // from the share folder), for the progress line; 0: not known.
    std::uint64_t fileBytes = 0;
};

Checked checkCommand(const CommandLine& line);

// A path as a user would type it again in a shell: as it is when it holds
// nothing a shell reads otherwise, else in single quotes.
std::string quotedForShell(const std::string& path);

}  // namespace entry
