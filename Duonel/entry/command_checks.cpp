#include "entry/command_checks.h"
#include "crypto/crypto.h"
#include "messages/operations.h"
#include "platform/console.h"
#include "platform/files.h"
#include "report/log.h"
#include "shareset/names.h"
#include "shareset/set_finder.h"
#include "shareset/share_set.h"

#include <cctype>
#include <string_view>
#include <utility>

namespace entry {

namespace {

using Refusal = std::optional<std::string>;

// The file to protect: there, and a file. Its size, for the progress line.
Refusal checkFile(const CommandLine& line, Checked& checked) {
    if (platform::isFolder(line.request.name)) return "a folder, not a file";
    auto file = platform::File::openRead(line.request.name);
    if (!file) return file.error().text;
    if (auto size = file->size()) checked.fileBytes = *size;
    return std::nullopt;
}

// The share folder: there, a folder, and named as share folders are.
Refusal checkShareFolder(const CommandLine& line) {
    const std::string& name = line.request.name;
    if (auto s = platform::isFolder(name); !s) return s.error().text;
    const std::optional<std::string> suffix = share_set::folderSuffixOf(name);
    if (!suffix || suffix->empty())
        return "not a share folder: share folders are named " + share_set::folderName(1, "NAME") + ", " +
               share_set::folderName(2, "NAME") + ", ..., as protect makes them";
    return std::nullopt;
}

Refusal checkFolders(const char* option, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        if (auto s = platform::isFolder(folder); !s) return std::string(option) + " " + folder + ": " + s.error().text;
    return std::nullopt;
}

// Three places for three share folders: two that are one folder (a link, a
// path through "..") would hold two shares, and so restore the file alone.
// Two on one file system are allowed, with a word: one fault of that disk
// takes both.
Refusal checkPlaces(const CommandLine& line, Checked& checked) {
    const std::vector<std::string>& places = line.request.furtherFolders;
    if (auto wrong = checkFolders("--to", places)) return wrong;
    std::vector<platform::FolderPlace> where;
    for (const std::string& place : places) {
        auto at = platform::folderPlaceOf(place);
        if (!at) return "--to " + place + ": " + at.error().text;
        where.push_back(*at);
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            if (where[i] == where[j]) {
                if (line.samePlace) continue;
                return places[i] + " and " + places[j] +
                       " are one folder: two share folders there would restore the file without a third; give "
                       "three places, or --same-place to put them there all the same";
            }
            if (where[i].device == where[j].device)
                checked.warnings.push_back(places[i] + " and " + places[j] +
                                           " are on one file system: a fault of that disk would take two shares");
        }
    }
    return std::nullopt;
}

// The set a share folder stands for, found as the restore finds it but
// without a word in the log: the name of the file it restores, and where
// its file shares are.
std::optional<share_set::ShareSet> setFoundQuietly(const CommandLine& line) {
    const tlog::Logger saved = tlog::tool();
    tlog::setTool(tlog::Logger([](std::string_view) {}, [] { return tlog::CalendarStamp{}; }, [](int) {}));
    std::optional<share_set::ShareSet> set = share_folders::setNamedBy(line.request.name, line.request.furtherFolders);
    tlog::setTool(saved);
    return set;
}

// The size of the protected file, from a file share of its set: the sealed
// file, its tag, and the share's x-coordinate in its last byte.
std::uint64_t fileBytesOf(const share_set::ShareSet& set) {
    for (int n = 1; n <= set.shares(); ++n)
        if (auto id = platform::identityOf(set.filePath(n)); id && id->size > crypto::kTagSize)
            return id->size - crypto::kTagSize - 1;
    return 0;
}

// Where the restored file would go must be free, or a file that --force may
// replace. A link is never replaced (the restore would put a file in its
// place, not write where it leads), nor a folder.
Refusal checkRestoredName(const CommandLine& line, const std::string& FileName) {
    const std::string& into = line.request.restoreTo;
    const std::string path = into.empty() ? FileName : share_set::inFolder(into, FileName);
    if (!platform::exists(path)) return std::nullopt;
    const std::string elsewhere = "restore it into another folder with --to DIR";
    if (platform::isLink(path)) return path + " is a symbolic link, which a restore never replaces: remove it, or " + elsewhere;
    if (platform::isFolder(path)) return path + " is a folder: " + elsewhere;
    if (line.force) return std::nullopt;
    return path + " is already there: " + elsewhere + ", or replace it with --force";
}

Refusal checkRestore(const CommandLine& line, Checked& checked) {
    if (auto wrong = checkFolders("--with", line.request.furtherFolders)) return wrong;
    if (!line.request.restoreTo.empty())
        if (auto wrong = checkFolders("--to", {line.request.restoreTo})) return wrong;
    if (line.toStdout && platform::stdoutIsTerminal())
        return "standard output is a terminal: send the file into a pipe or a file (--to - > FILE), or restore it "
               "into a folder with --to DIR";
    const std::optional<share_set::ShareSet> set = setFoundQuietly(line);
    // A set that cannot be found is the restore's to tell, in its entries.
    if (!set) return std::nullopt;
    checked.fileBytes = fileBytesOf(*set);
    if (line.toStdout) return std::nullopt;
    return checkRestoredName(line, set->name());
}

}  // namespace

Checked checkCommand(const CommandLine& line) {
    Checked checked;
    const messages::Operation op = line.request.operation;
    const bool file = messages::rowOf(op).target == messages::Target::File;
    if (file) {
        if (!line.fromStdin) checked.refusal = checkFile(line, checked);
        if (!checked.refusal && !line.request.furtherFolders.empty()) checked.refusal = checkPlaces(line, checked);
        return checked;
    }
    checked.refusal = checkShareFolder(line);
    if (checked.refusal) return checked;
    if (op == messages::Operation::Combine)
        checked.refusal = checkRestore(line, checked);
    else if (auto wrong = checkFolders("--with", line.request.furtherFolders))
        checked.refusal = wrong;
    if (!checked.refusal && op != messages::Operation::Combine) {
        if (const std::optional<share_set::ShareSet> set = setFoundQuietly(line)) checked.fileBytes = fileBytesOf(*set);
    }
    return checked;
}

std::string quotedForShell(const std::string& path) {
    bool plain = !path.empty();
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || u >= 0x80 || std::string_view("._-/+:@%,=").find(c) != std::string_view::npos))
            plain = false;
    }
    if (plain) return path;
    std::string out = "'";
    for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace entry
