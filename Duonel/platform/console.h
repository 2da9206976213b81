#pragma once
// What a person at a terminal gives the tool and sees of it: the arguments
// as typed, the folder the shell was in, standard error as the place of a
// progress line when it is a terminal, and the standard streams as a
// command reads and writes them (a file from standard input, a restored
// file to standard output, every write's failure told). One implementation
// per platform (console_posix.cpp, console_win.cpp).
#include "base/bytes.h"
#include "base/error.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> commandArguments(int argc, char** argv);

// The process's current folder, absolute; empty when it cannot be told.
std::string currentFolder();
// Makes `folder` the current folder; the system's reason when it cannot.
bool changeFolder(const std::string& folder, std::string& reason);

// True when standard error is a terminal (a console on Windows) that a
// person watches, rather than a pipe or a file.
bool stderrIsTerminal();
// Writes the whole text to standard error, unbuffered. Failures are ignored.
void writeStderr(std::string_view text);

// True when standard output is a terminal (a console on Windows).
bool stdoutIsTerminal();
// How many columns the terminal of standard error has; 0 when it is none or
// does not say. Asked again at every call: a window may be resized.
int stderrColumns();

// A command's writes, whose failures it tells: where they go, and how one
// ended. A reader that went away (a closed pipe: `duonel ... | head`) is
// told apart from a refusal (a full disk), since only the second loses what
// someone asked for.
enum class Stream { Output, Error };
struct Written {
    enum class End { Whole, ReaderGone, Failed };
    End end = End::Whole;
    std::string reason;  // the system's words, where it failed
    explicit operator bool() const { return end == End::Whole; }
};
Written writeWhole(Stream stream, std::string_view data);

// Reads standard input until buf is full or the input ends; the count read
// (0 once it has ended).
Result<std::size_t> readStdin(ByteSpan buf);

}  // namespace platform
