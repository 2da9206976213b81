/*
 * Builds the text a command writes to standard error, and changes nothing on disk. A finished
 * reason goes through failureLine; it comes either from the last log entry, reduced by
 * entryReason, or from whyFoldersStandInTheWay, which looks at the share folders on disk. That
 * lookup uses the request's bare name, so it must run after the change into the working folder.
 */
#include "entry/command_failure.h"
#include "entry/command_checks.h"
#include "messages/operations.h"
#include "platform/files.h"
#include "shareset/names.h"
#include "shareset/share_set.h"

#include <algorithm>
#include <vector>

namespace entry {

std::string failureLine(const CommandLine& line, std::string_view why) {
    return std::string(kCommandName) + ": " + line.command + " " + quotedForShell(line.target) + ": " + std::string(why) + "\n";
}

std::string warningLine(std::string_view what) { return std::string(kCommandName) + ": warning: " + std::string(what) + "\n"; }

std::string entryReason(std::string_view entry) {
    // "YYYY/MM/DD hh:mm:ss " before every entry.
    constexpr std::size_t kHeader = 20;
    // An entry shorter than the 20 characters of the stamp is kept whole; an empty one stays
    // empty, and the caller then tells the exit code instead.
    if (entry.size() >= kHeader) entry.remove_prefix(kHeader);
    std::string out;
    for (const char c : entry) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        // Skips leading blanks and all but the first of a run: "\tno  share\n" becomes "no share "
        // here, and the loop below drops the last space.
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

namespace {

// The names of the files whose shares folder n holds.
std::vector<std::string> filesSharedIn(const std::string& folder, int n) {
    std::vector<std::string> names;
    auto entries = platform::listFolder(folder);
    // A folder that cannot be listed counts as holding no shares, so the caller does not blame
    // another file.
    if (!entries) return names;
    for (const std::string& e : *entries)
        if (auto name = share_set::fileNameOfShare(e, n); name && std::ranges::find(names, *name) == names.end())
            names.push_back(*name);
    return names;
}

// Relative places were already made absolute if the run left the shell's folder, so the suggested
// command works where the user typed the first one.
std::string placesTyped(const CommandLine& line) {
    if (line.request.furtherFolders.empty()) return {};
    std::string out = " --to";
    for (const std::string& place : line.request.furtherFolders) {
        out += ' ';
        out += quotedForShell(place);
    }
    return out;
}

}  // namespace

std::string whyFoldersStandInTheWay(const CommandLine& line) {
    const std::string& name = line.request.name;
    const share_set::ShareSet set = share_set::ShareSet::ofFile(name, line.request.furtherFolders);
    for (int n = 1; n <= set.shares(); ++n) {
        const std::string& folder = set.folder(n);
        // The first folder that exists decides the answer; later ones are not looked at.
        if (!platform::exists(folder)) continue;
        const std::vector<std::string> others = filesSharedIn(folder, n);
        // Needs a share of some other file and none of this one; an empty folder counts as an
        // earlier protection of this file.
        const bool another = !others.empty() && std::ranges::find(others, name) == others.end();
        if (another) {
            return folder + " already stands there and holds the shares of " + others.front() + ": " + name + " and " +
                   others.front() + " give share folders of one name; protect " + name +
                   " into other places with --to FOLDER FOLDER FOLDER, or under another name";
        }
        // An update replaces its own earlier set: when it is refused, its
        // entry tells why.
        if (line.request.operation != messages::Operation::Split) return {};
        const std::string file = line.fromStdin ? "-" : quotedForShell(line.target);
        const std::string stream = line.fromStdin ? " --name " + quotedForShell(name) : "";
        return folder + " already stands there, from an earlier protection of " + name +
               ": protect the file again in its place with '" + kCommandName + " update " + file + stream +
               placesTyped(line) + "' (or protect --replace), or delete the earlier share folders first";
    }
    // Empty sends the caller back to the log entry's reason.
    return {};
}

std::string signalName(int signal) {
    switch (signal) {
    case 1: return "SIGHUP";
    case 2: return "SIGINT";
    case 15: return "SIGTERM";
    default: return "signal " + std::to_string(signal);
    }
}

}  // namespace entry
