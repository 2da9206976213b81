#include "entry/command_line.h"
#include "entry/usage_text.h"
#include "base/error.h"
#include "messages/operations.h"
#include "shareset/share_set.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace entry {

namespace {

const std::string kTool = kCommandName;

std::string_view helpOf(const std::string& command) {
    for (const HelpPage& page : kHelpPages)
        if (page.command == command) return page.text;
    return kHelpPages[0].text;
}

bool isSeparator(char c, const std::string& separators) { return separators.find(c) != std::string::npos; }

bool isAbsolute(const std::string& path, const std::string& separators) {
    if (!path.empty() && isSeparator(path[0], separators)) return true;
    // A drive's root (C:\, C:/), where a backslash separates too.
    return isSeparator('\\', separators) && path.size() >= 3 && path[1] == ':' && isSeparator(path[2], separators);
}

// FILE or SHARE-FOLDER as typed, cut into the folder that holds it (empty:
// the current one) and its name there. A share folder may be typed with a
// separator at its end, as a shell completes it.
std::pair<std::string, std::string> folderAndName(std::string path, const std::string& separators) {
    while (path.size() > 1 && isSeparator(path.back(), separators)) path.pop_back();
    std::size_t cut = path.size();
    while (cut > 0 && !isSeparator(path[cut - 1], separators)) --cut;
    if (cut == 0) return {"", path};
    std::string folder = path.substr(0, cut);
    // The folder keeps its last separator where it is a root ("/", "C:\");
    // elsewhere it goes, with any doubled ones before it.
    while (folder.size() > 1 && isSeparator(folder.back(), separators) && folder[folder.size() - 2] != ':')
        folder.pop_back();
    return {folder, path.substr(cut)};
}

// What the parser read, for the steps after it.
struct Parsed {
    std::string command;              // the command's word, once parsed
    std::string target;
    std::vector<std::string> places;  // protect --to, update --to
    std::vector<std::string> with;    // --with
    std::string restoreTo;            // restore --to
    std::vector<std::string> name;    // protect --name, update --name
    bool replace = false;
    bool noPause = false;  // the default; still taken from those who type it
    bool pause = false;
    bool quiet = false;
    bool force = false;
    bool samePlace = false;
    bool version = false;
};

// What a file read from standard input, or a restore to standard output, is
// typed as.
const std::string kStandardStream = "-";

// The options the tool takes before its command as well as after it.
constexpr std::string_view kToolOptions[] = {"-h", "--help", "--version", "--no-pause", "--pause", "-q", "--quiet"};

// The operation each command runs; "protect --replace" runs an update.
constexpr std::pair<std::string_view, messages::Operation> kCommandOperations[] = {
    {"protect", messages::Operation::Split}, {"restore", messages::Operation::Combine},
    {"check", messages::Operation::Check},   {"repair", messages::Operation::Repair},
    {"update", messages::Operation::Update},
};

messages::Operation operationOf(const Parsed& p) {
    if (p.command == "protect" && p.replace) return messages::Operation::Update;
    for (const auto& [word, operation] : kCommandOperations)
        if (word == p.command) return operation;
    panic("a command without its operation");
}

// A parse that ends in a text: help, the version, or a usage error.
CommandLine answer(CommandLine::Kind kind, std::string text) {
    CommandLine line;
    line.kind = kind;
    line.text = std::move(text);
    return line;
}

// "duonel: restore: WHAT", as every line the command writes on standard
// error begins, and where its help is.
CommandLine usageError(const std::string& command, const std::string& what) {
    const std::string in = command.empty() ? "" : command + ": ";
    const std::string help = command.empty() ? kTool : kTool + " " + command;
    return answer(CommandLine::Kind::UsageError,
                  kTool + ": " + in + what + "\nTry '" + help + " --help' for more information.\n");
}

// What was wrong, in words that name it: an argument CLI11 could not place
// (it lists those in no helpful order), else CLI11's own words.
std::string whatWasWrong(const CLI::ParseError& e, const std::string& command, const std::vector<std::string>& options,
                         const std::vector<std::string>& leftOver) {
    for (const std::string& arg : options)
        if (arg.size() > 1 && arg[0] == '-' && std::ranges::find(leftOver, arg) != leftOver.end())
            return "unknown option '" + arg + "'";
    for (const std::string& arg : options)
        if (std::ranges::find(leftOver, arg) != leftOver.end()) return "one argument too many: '" + arg + "'";
    std::string what = e.what();
    if (!what.empty() && what.back() == '\n') what.pop_back();
    if ((command == "protect" || command == "update") && what.starts_with("--to:"))
        return "--to takes three folders, one for each share folder, once";
    // CLI11's words for an option given twice that takes one value, and for
    // one given without its value.
    if (const std::size_t colon = what.find(": At Most 1 required but received "); colon != std::string::npos)
        return what.substr(0, colon) + " is given more than once; it takes one " +
               (what.starts_with("--name") ? "name" : "folder");
    if (const std::size_t colon = what.find(": 1 required "); colon != std::string::npos && what.ends_with(" missing")) {
        const std::size_t type = colon + std::string_view(": 1 required ").size();
        return what.substr(0, colon) + " takes a " + what.substr(type, what.size() - type - std::string_view(" missing").size()) +
               " after it";
    }
    if (what.size() > 1 && std::islower(static_cast<unsigned char>(what[1])))
        what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
    return what;
}

// The arguments cut at the first "--". What follows it is the name,
// whatever it begins with: CLI11 would hand such an argument, when the name
// is already there, to the tool's own options; so the parser sees only what
// comes before, and the name after it is placed by placeNameAfterDashes.
struct CutArguments {
    std::vector<std::string> options;
    std::vector<std::string> names;
};

CutArguments cutAtDashes(const std::vector<std::string>& args) {
    const auto optionsEnd = std::ranges::find(args, std::string("--"));
    return {{args.begin(), optionsEnd}, {optionsEnd == args.end() ? args.end() : optionsEnd + 1, args.end()}};
}

// The tool's own options and its commands, each read into `p`. A command's
// target is required unless it is typed after "--".
void declareCommands(CLI::App& app, Parsed& p, bool nameAfterDashes) {
    // Options are "--with" on every system: on Windows the library would
    // otherwise take an argument that begins with "/" (a path such as
    // "/srv/data/report.pdf") for an option.
    app.allow_windows_style_options(false);
    app.set_help_flag("-h,--help");
    const auto runOptions = [&](CLI::App* at) {
        at->add_flag("--no-pause", p.noPause);
        at->add_flag("--pause", p.pause);
        at->add_flag("-q,--quiet", p.quiet);
    };
    app.add_flag("--version", p.version);
    runOptions(&app);
    app.require_subcommand(0, 1);

    auto command = [&](const char* word, const char* targetName) {
        CLI::App* sub = app.add_subcommand(word);
        sub->add_option(targetName, p.target)->required(!nameAfterDashes);
        runOptions(sub);
        return sub;
    };
    CLI::App* protect = command("protect", "FILE");
    protect->add_option("--to", p.places)->expected(3)->type_name("FOLDER");
    protect->add_flag("--replace", p.replace);
    protect->add_flag("--same-place", p.samePlace);
    protect->add_option("--name", p.name)->expected(1)->type_name("NAME");
    CLI::App* restore = command("restore", "SHARE-FOLDER");
    restore->add_option("--with", p.with)->allow_extra_args(false)->type_name("FOLDER");
    restore->add_option("--to", p.restoreTo)->type_name("FOLDER");
    restore->add_flag("--force", p.force);
    CLI::App* check = command("check", "SHARE-FOLDER");
    check->add_option("--with", p.with)->allow_extra_args(false)->type_name("FOLDER");
    CLI::App* repair = command("repair", "SHARE-FOLDER");
    repair->add_option("--with", p.with)->allow_extra_args(false)->type_name("FOLDER");
    CLI::App* update = command("update", "FILE");
    update->add_option("--to", p.places)->expected(3)->type_name("FOLDER");
    update->add_flag("--same-place", p.samePlace);
    update->add_option("--name", p.name)->expected(1)->type_name("NAME");
}

// Before the command, only the tool's own options; then a command.
std::optional<CommandLine> checkBeforeCommand(CLI::App& app, const std::vector<std::string>& options) {
    for (const std::string& arg : options) {
        if (!arg.starts_with('-')) {
            if (app.get_subcommands([&](const CLI::App* sub) { return sub->get_name() == arg; }).empty())
                return usageError("", "unknown command '" + arg + "'");
            break;
        }
        if (std::ranges::find(kToolOptions, arg) == std::end(kToolOptions))
            return usageError("", "unknown option '" + arg + "'");
    }
    return std::nullopt;
}

// CLI11's parse, which names the command in `p`; or the answer that ends
// the parse: help, the version, or a usage error.
std::optional<CommandLine> parseOptions(CLI::App& app, const std::vector<std::string>& options, Parsed& p,
                                        const std::string& version) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(options.rbegin(), options.rend());
    CLI::App* given = nullptr;
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        for (CLI::App* sub : app.get_subcommands()) given = sub;
        return answer(CommandLine::Kind::Help, std::string(helpOf(given ? given->get_name() : "")));
    } catch (const CLI::ParseError& e) {
        std::vector<std::string> leftOver = app.remaining();
        for (CLI::App* sub : app.get_subcommands()) {
            given = sub;
            const std::vector<std::string> more = sub->remaining();
            leftOver.insert(leftOver.end(), more.begin(), more.end());
        }
        const std::string word = given ? given->get_name() : "";
        return usageError(word, whatWasWrong(e, word, options, leftOver));
    }
    if (p.version) return answer(CommandLine::Kind::Version, kTool + " " + version + "\n");
    const std::vector<CLI::App*> subs = app.get_subcommands();
    if (subs.empty()) return usageError("", "a command is needed: protect, restore, check, repair or update");
    p.command = subs.front()->get_name();
    return std::nullopt;
}

// The name typed after "--" is the target, where none came before it.
std::optional<CommandLine> placeNameAfterDashes(Parsed& p, const std::vector<std::string>& names) {
    if (!names.empty()) {
        if (!p.target.empty() || names.size() > 1)
            return usageError(p.command, "one argument too many: '" + names[p.target.empty() ? 1 : 0] + "'");
        p.target = names[0];
    }
    if (p.target.empty()) return usageError(p.command, "the name given is empty");
    return std::nullopt;
}

// The file read from standard input: "-" with --name, and only then.
std::optional<CommandLine> checkStream(const Parsed& p) {
    const bool fromStdin = p.target == kStandardStream;
    if (p.name.size() > 1) return usageError(p.command, "--name is given more than once; it takes one name");
    if (!fromStdin && !p.name.empty())
        return usageError(p.command, "--name names a file read from standard input: " + p.command + " - --name NAME");
    if (!fromStdin) return std::nullopt;
    if (p.command != "protect" && p.command != "update")
        return usageError(p.command, "'-' names no share folder");
    if (p.name.empty())
        return usageError(p.command, "a file read from standard input needs the name it is protected under: " +
                                         p.command + " - --name NAME");
    if (!share_set::namesAFileHere(p.name[0]))
        return usageError(p.command, "--name takes a file's name, without a folder: '" + p.name[0] + "'");
    return std::nullopt;
}

// The run: its request, the folder to work in and the command's choices.
CommandLine buildRequest(const Parsed& p, const std::string& shellFolder, const std::string& separators) {
    CommandLine line;
    line.kind = CommandLine::Kind::Run;
    line.command = p.command;
    line.target = p.target;
    line.pause = p.pause;
    line.quiet = p.quiet;
    line.force = p.force;
    line.samePlace = p.samePlace;
    Request& request = line.request;
    request.operation = operationOf(p);
    if (p.target == kStandardStream) {
        line.fromStdin = true;
        request.name = p.name[0];
    } else {
        std::tie(line.workingFolder, request.name) = folderAndName(p.target, separators);
    }
    // The stages take a name within the folder they work in.
    if (request.name.empty() || request.name == "." || request.name == "..") {
        const bool file = messages::rowOf(request.operation).target == messages::Target::File;
        return usageError(p.command, "'" + p.target + "' names no " + (file ? "file" : "share folder"));
    }
    // The other paths were typed from the shell's folder; the run works from
    // the target's.
    const auto fromShell = [&](const std::string& path) {
        if (line.workingFolder.empty() || path.empty() || isAbsolute(path, separators)) return path;
        return shellFolder + separators.substr(0, 1) + path;
    };
    for (const std::string& folder : p.places.empty() ? p.with : p.places)
        request.furtherFolders.push_back(fromShell(folder));
    if (p.restoreTo == kStandardStream)
        line.toStdout = true;
    else
        request.restoreTo = fromShell(p.restoreTo);
    return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& shellFolder,
                             const std::string& separators, const std::string& version) {
    const CutArguments cut = cutAtDashes(args);
    Parsed p;
    CLI::App app{"", kTool};
    declareCommands(app, p, !cut.names.empty());
    if (std::optional<CommandLine> wrong = checkBeforeCommand(app, cut.options)) return *wrong;
    if (std::optional<CommandLine> answered = parseOptions(app, cut.options, p, version)) return *answered;
    if (std::optional<CommandLine> wrong = placeNameAfterDashes(p, cut.names)) return *wrong;
    if (std::optional<CommandLine> wrong = checkStream(p)) return *wrong;
    return buildRequest(p, shellFolder, separators);
}

}  // namespace entry
