#pragma once
// The tool started with arguments: `duonel protect FILE`, `restore`,
// `check`, `repair`, `update`, help and version. The arguments give the same
// request the variables give a run without them (entry/request.h), so that
// the same stages run with the same entries and exit codes; and since the
// stages work in the folder that holds their target, the parse also tells
// which folder to work in, and how the command differs from a run by the
// variables (a file read from standard input or written to standard output,
// no log, pauses, what it may replace). It touches nothing: a usage error is
// found before anything is read or written.
#include "entry/request.h"

#include <string>
#include <vector>

namespace entry {

// The command's name, as a Linux user types it; also how it names itself in
// its help, its usage errors and the lines it writes on standard error.
inline constexpr const char* kCommandName = "duonel";

struct CommandLine {
    enum class Kind {
        Run,         // request, workingFolder and the choices below hold the run
        Help,        // text holds the help to print on standard output
        Version,     // text holds the version line
        UsageError,  // text holds the message for standard error
    };
    Kind kind = Kind::UsageError;
    Request request;
    // The folder to work in, as typed (the one that holds the request's
    // name); empty: the current folder.
    std::string workingFolder;
    std::string text;
    // The command's word and its target as typed ("-" for standard input),
    // for what the run says on standard error.
    std::string command, target;
    // --pause: the pauses between the stages, as a run by the variables has
    // them (a command has none otherwise).
    bool pause = false;
    // -q, --quiet: no log and no progress line; only a failure's line on
    // standard error, and the exit code.
    bool quiet = false;
    // restore --force: a file of the restored file's name is replaced.
    bool force = false;
    // protect --same-place: two of the places may be one folder.
    bool samePlace = false;
    // protect - --name NAME: the file is read from standard input, and the
    // request's name is NAME, in the current folder.
    bool fromStdin = false;
    // restore --to -: the restored file goes to standard output, the log to
    // standard error.
    bool toStdout = false;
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
