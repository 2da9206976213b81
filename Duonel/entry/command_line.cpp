#include "entry/command_line.h"
#include "entry/usage_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <utility>

namespace entry {

namespace {

const std::string kTool = "Duonel";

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

struct Parsed {
    std::string target;
    std::vector<std::string> places;  // protect --to, update --to
    std::vector<std::string> with;    // --with
    std::string restoreTo;            // restore --to
    bool replace = false;
    bool noPause = false;
};

CommandLine usageError(const std::string& command, const std::string& what) {
    const std::string who = command.empty() ? kTool : kTool + " " + command;
    return {CommandLine::Kind::UsageError, {}, who + ": " + what + "\nTry '" + who + " --help' for more information.\n"};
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
        return "--to takes three folders, one for each share folder";
    if (what.size() > 1 && std::islower(static_cast<unsigned char>(what[1])))
        what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
    return what;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& shellFolder,
                             const std::string& separators, const std::string& version) {
    CLI::App app{"", kTool};
    Parsed p;
    bool wantVersion = false;
    // Options are "--with" on every system: on Windows the library would
    // otherwise take an argument that begins with "/" (a path such as
    // "/srv/data/report.pdf") for an option.
    app.allow_windows_style_options(false);
    app.set_help_flag("-h,--help");
    app.add_flag("--version", wantVersion);
    app.add_flag("--no-pause", p.noPause);
    app.require_subcommand(0, 1);

    // What follows "--" is the name, whatever it begins with. CLI11 would
    // hand such an argument, when the name is already there, to the tool's
    // own options; so the parser sees only what comes before, and the name
    // after it is placed here.
    const auto optionsEnd = std::ranges::find(args, std::string("--"));
    const std::vector<std::string> options(args.begin(), optionsEnd);
    const std::vector<std::string> names(optionsEnd == args.end() ? args.end() : optionsEnd + 1, args.end());

    auto command = [&](const char* word, const char* targetName) {
        CLI::App* sub = app.add_subcommand(word);
        sub->add_option(targetName, p.target)->required(names.empty());
        sub->add_flag("--no-pause", p.noPause);
        return sub;
    };
    CLI::App* protect = command("protect", "FILE");
    protect->add_option("--to", p.places)->expected(3)->type_name("FOLDER");
    protect->add_flag("--replace", p.replace);
    CLI::App* restore = command("restore", "SHARE-FOLDER");
    restore->add_option("--with", p.with)->allow_extra_args(false)->type_name("FOLDER");
    restore->add_option("--to", p.restoreTo)->type_name("FOLDER");
    CLI::App* check = command("check", "SHARE-FOLDER");
    check->add_option("--with", p.with)->allow_extra_args(false)->type_name("FOLDER");
    CLI::App* repair = command("repair", "SHARE-FOLDER");
    repair->add_option("--with", p.with)->allow_extra_args(false)->type_name("FOLDER");
    CLI::App* update = command("update", "FILE");
    update->add_option("--to", p.places)->expected(3)->type_name("FOLDER");

    // Before the command, only the tool's own options; then a command.
    for (const std::string& arg : options) {
        if (!arg.starts_with('-')) {
            if (app.get_subcommands([&](const CLI::App* sub) { return sub->get_name() == arg; }).empty())
                return usageError("", "unknown command '" + arg + "'");
            break;
        }
        if (arg != "-h" && arg != "--help" && arg != "--version" && arg != "--no-pause")
            return usageError("", "unknown option '" + arg + "'");
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(options.rbegin(), options.rend());
    CLI::App* given = nullptr;
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        for (CLI::App* sub : app.get_subcommands()) given = sub;
        return {CommandLine::Kind::Help, {}, std::string(helpOf(given ? given->get_name() : ""))};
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
    if (wantVersion) return {CommandLine::Kind::Version, {}, kTool + " " + version + "\n"};
    const std::vector<CLI::App*> subs = app.get_subcommands();
    if (subs.empty()) return usageError("", "a command is needed: protect, restore, check, repair or update");
    given = subs.front();
    const std::string word = given->get_name();
    if (!names.empty()) {
        if (!p.target.empty() || names.size() > 1)
            return usageError(word, "one argument too many: '" + names[p.target.empty() ? 1 : 0] + "'");
        p.target = names[0];
    }
    if (p.target.empty()) return usageError(word, "the name given is empty");

    Settings s;
    s.noPause = p.noPause;
    std::tie(s.workingFolder, s.name) = folderAndName(p.target, separators);
    // The stages take a name within the folder they work in.
    if (s.name.empty() || s.name == "." || s.name == "..")
        return usageError(word, "'" + p.target + "' names no " + (given == protect || given == update ? "file" : "share folder"));
    // The other paths were typed from the shell's folder; the run works from
    // the target's.
    const auto fromShell = [&](const std::string& path) {
        if (s.workingFolder.empty() || path.empty() || isAbsolute(path, separators)) return path;
        return shellFolder + separators.substr(0, 1) + path;
    };
    std::vector<std::string> folders = p.places.empty() ? p.with : p.places;
    for (std::string& folder : folders) folder = fromShell(folder);
    s.shareFolders = std::move(folders);
    s.restoreTo = fromShell(p.restoreTo);
    if (given == protect) s.operation = p.replace ? "UPDATE" : "SPLIT";
    else if (given == update) s.operation = "UPDATE";
    else if (given == restore) s.operation = "COMBINE";
    else if (given == check) s.operation = "CHECK";
    else if (given == repair) s.operation = "REPAIR";
    return {CommandLine::Kind::Run, std::move(s), {}};
}

std::function<std::string(const char* name)> settingsAsVariables(const Settings& settings) {
    std::string folders;
    for (std::size_t i = 0; i < settings.shareFolders.size(); ++i) {
        if (i) folders += kArgumentFolderSeparator;
        folders += settings.shareFolders[i];
    }
    return [settings, folders](const char* name) -> std::string {
        const std::string_view n = name;
        if (n == "VESKOPERATION") return settings.operation;
        if (n == "VESKFILELIST") return settings.name;
        if (n == "VESKSHAREFOLDERS") return folders;
        if (n == "VESKRESTORETO") return settings.restoreTo;
        return {};
    };
}

}  // namespace entry
