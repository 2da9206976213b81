#pragma once
// The tool started with arguments: `Duonel protect FILE`, `restore`,
// `check`, `repair`, `update`, help and version. The arguments give the same
// request the variables give a run without them (entry/request.h), so that
// the same stages run with the same entries and exit codes; and since the
// stages work in the folder that holds their target, the parse also tells
// which folder to work in. It touches nothing: a usage error is found before
// anything is read or written.
#include "entry/request.h"

#include <string>
#include <vector>

namespace entry {

struct CommandLine {
    enum class Kind {
        Run,         // request, workingFolder and noPause hold the run
        Help,        // text holds the help to print on standard output
        Version,     // text holds the version line
        UsageError,  // text holds the message for standard error
    };
    Kind kind = Kind::UsageError;
    Request request;
    // The folder to work in, as typed (the one that holds the request's
    // name); empty: the current folder.
    std::string workingFolder;
    bool noPause = false;
    std::string text;
};

// Reads the arguments (after the program's name). Paths stay as typed, but
// each one given besides the target is taken from `shellFolder` (the
// current folder when the tool started, absolute): when the run works in
// another folder, a relative one is made absolute from there. `separators`
// are the characters that end a path's folder part ("/" on POSIX, "/\\" on
// Windows).
CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& shellFolder,
                             const std::string& separators, const std::string& version);

}  // namespace entry
