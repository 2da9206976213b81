#pragma once
// The process's channels to the world around it: its environment, the clock,
// requests to stop (signals, the console, the front-end's stop event), pauses,
// the front-end's progress pipe, standard output and the exit. One
// implementation per platform (process_posix.cpp, process_win.cpp).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// An empty text when the variable is unset. Read as Unicode, returned as UTF-8.
std::string getEnv(const char* name);

std::uint64_t nowNanoseconds();  // since 1970-01-01 UTC

struct CalendarTime {
    int year, month, day, hour, minute, second;
};
CalendarTime localTime();

// Interruptions. After watchInterruptions, a request to stop the run sets a
// flag that the work checks at every chunk: SIGINT, SIGTERM and SIGHUP on
// POSIX (where SIGPIPE is ignored: a reader of the log that goes away must
// not stop the work), console Ctrl+C, Ctrl+Break and close on Windows, and
// there also the event that stopChannel names (the decimal value of an
// inherited event handle, from the front-end; empty: none) and, with that
// event given, the end of the process that started the tool: a front-end
// that ends without asking for a stop (ended from the task manager, a
// crash) stops the run as a stop does, rather than leave it working unseen.
// A command (asCommand) leaves ignored what it was started with ignored, as
// a POSIX command does: the hangup that nohup ignores, the Ctrl-C of a job a
// script started in the background.
void watchInterruptions(const std::string& stopChannel, bool asCommand = false);
bool interrupted();
// Tests ask for a stop, or forget one, with this.
void setInterrupted(bool stop);
// The signal that asked for the stop, for a command to end as it would
// have: SIGINT, SIGTERM or SIGHUP's number on POSIX; on Windows 2 for
// Ctrl+C and 15 for Ctrl+Break, a closed console or the front-end's event.
// 0 while no stop was asked for, or when a test asked for it.
int interruptionSignal();
// Ends the process as the signal would have ended it, once the run has
// cleaned up after itself: on POSIX by the signal's own default action, so
// that a shell sees a command killed by it (its status 128 + the number,
// and a loop over commands stops); on Windows with exit code 128 + the
// number.
[[noreturn]] void endAsInterrupted(int signal);

// Pauses the front-end asks for. pauseChannel names (in decimal, as
// stopChannel does) an inherited manual-reset event that the tool works
// under: while the front-end keeps it reset, interrupted() waits, so the
// work waits at its next block, until the event is set again or a stop is
// asked for. Empty: none. Windows only: on POSIX the shell's job control
// (SIGTSTP, SIGCONT) pauses the tool, and the channel is not read.
void watchPauses(const std::string& pauseChannel);

// Pauses for ms milliseconds, or until the run is interrupted.
void pauseMilliseconds(unsigned ms);

// The progress channel that the front-end may hand the tool: the decimal
// value of an inherited pipe handle (a file descriptor on POSIX) to write
// reports into. Empty: none.
void openProgressChannel(const std::string& channel);
// Writes one report; false when there is no channel or it failed, after
// which nothing more is written to it.
bool writeProgress(std::string_view report);

// Writes the whole buffer to standard output, unbuffered. Failures are ignored.
void writeStdout(std::string_view data);

[[noreturn]] void exitProcess(int code);

}  // namespace platform
