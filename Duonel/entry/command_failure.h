#pragma once
// What a command says on standard error when it does not do what it was
// asked: one line, "duonel: COMMAND TARGET: WHY", so that a run whose log
// goes elsewhere (or nowhere, with --quiet) is never silent; the log on
// standard output stays as it is. The reason is the failure's own entry,
// unless the command can say more from the disk (an earlier protection's
// folders in the way) or was stopped by a signal.
#include "entry/command_line.h"

#include <string>
#include <string_view>

namespace entry {

// "duonel: protect report.pdf: WHY\n"
std::string failureLine(const CommandLine& line, std::string_view why);
// "duonel: warning: WHAT\n"
std::string warningLine(std::string_view what);

// The text of a log entry without its date and time, its leading tabs and
// its line ends, runs of blanks made one: the reason a failure gives.
std::string entryReason(std::string_view entry);

// Why the share folders of a protect or an update could not be made, where
// folders of an earlier protection stand in their place: which they are,
// whose shares they hold, and the ways out (update, or --replace; other
// places, where they hold another file's shares under the same names, as
// my_notes.txt's do for my.notes.txt). Empty when none stands there.
std::string whyFoldersStandInTheWay(const CommandLine& line);

// "SIGINT", "SIGTERM", "SIGHUP", or the number.
std::string signalName(int signal);

}  // namespace entry
