#pragma once
// The tool started with arguments: `Duonel protect FILE`, `restore`,
// `check`, `repair`, `update`, help and version. The arguments are read into
// the same settings the variables give a run without them (the operation's
// word, the name, the further folders, the folder a restore writes into), so
// that the same stages run with the same entries and exit codes; and since
// the stages work in the folder that holds their target, the parse also
// tells which folder to work in. It touches nothing: a usage error is found
// before anything is read or written.
#include <functional>
#include <string>
#include <vector>

namespace entry {

// A run's settings, as the variables would give them.
struct Settings {
    std::string operation;                  // VESKOPERATION: SPLIT, COMBINE, CHECK, REPAIR, UPDATE
    std::string name;                       // VESKFILELIST: the file or share folder, within workingFolder
    std::vector<std::string> shareFolders;  // VESKSHAREFOLDERS, one path each
    std::string restoreTo;                  // VESKRESTORETO: where a restore writes the file
    // The folder to work in, as typed (the one that holds the name); empty:
    // the current folder.
    std::string workingFolder;
    bool noPause = false;
};

struct CommandLine {
    enum class Kind {
        Run,         // settings hold the run
        Help,        // text holds the help to print on standard output
        Version,     // text holds the version line
        UsageError,  // text holds the message for standard error
    };
    Kind kind = Kind::UsageError;
    Settings settings;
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

// The settings as the variables would hold them, for a run that reads its
// settings by the variables' names. The further folders are joined with
// kArgumentFolderSeparator: no argument can hold that character, where a
// path on POSIX may hold the ':' that separates VESKSHAREFOLDERS.
constexpr char kArgumentFolderSeparator = '\0';
std::function<std::string(const char* name)> settingsAsVariables(const Settings& settings);

}  // namespace entry
