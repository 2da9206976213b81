#pragma once
// What the tool runner decides without touching the system: where the tool
// runs and under which name it sees its target, how the tool's output turns
// into the log, how its progress reports are read, and how the share done
// leads the status line. Text is UTF-16 (char16_t) here so that it means the
// same on every platform; the runner hands it to Win32 as wchar_t.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keelwin {

// Where the share tool runs and the name it gets in VESKFILELIST.
struct TargetLocation {
    bool changeFolder = false;  // false: the front-end's current folder is kept
    std::u16string folder;      // the folder to make current, when changeFolder
    std::u16string name;        // the target's name within that folder
};

// Splits the target path at its last backslash. A backslash that is the
// path's first character does not count, and without one the name is the
// whole path. A target directly in a drive's root (D:\report.pdf) runs the
// tool in that root (D:\): the bare drive D: would mean the drive's current
// folder instead.
TargetLocation SplitTargetPath(std::u16string_view path);

// The message of one line of the tool's output (without its line end): what
// follows the line's first TAB, which ends the date and time header, or the
// whole line when it has no TAB. Later TABs stay.
std::u16string_view MessageOf(std::u16string_view line);

// Decodes the tool's UTF-8 output chunk by chunk. A multi-byte sequence cut
// off at the end of a chunk is carried over and decoded with the next one.
// Bytes that are not UTF-8 become U+FFFD, one for each maximal invalid part
// (as the system's own decoder does); so does a zero byte, which the
// system's texts could not hold. No byte is dropped: what a chunking gives
// is what the whole output gives.
class Utf8ChunkDecoder {
public:
    std::u16string Decode(std::string_view chunk);
    // The output has ended: an incomplete sequence still waiting becomes one
    // U+FFFD (empty when nothing waits).
    std::u16string Flush();
    // Bytes of an incomplete sequence waiting for the next chunk.
    std::size_t Pending() const { return pending_.size(); }

private:
    std::string pending_;
};

// Turns the reads of the tool's output into whole lines. A line ends with a
// line feed (a carriage return before it belongs to the line end); the text
// of a line that is not complete yet waits for the next read. For every
// complete line the log grows by the line's message and "\r\n", and the
// status line shows the message of the latest line.
class LineRelay {
public:
    // Takes one read; returns what the log grows by: the messages of the
    // lines this read completed, each followed by "\r\n" (empty when it
    // completed none).
    std::u16string Take(std::string_view chunk);
    // The output has ended: what is left of an unfinished last line counts as
    // a line of its own. Returns what the log grows by, as Take does.
    std::u16string Finish();

    // The message of the latest complete line, and whether there was one.
    const std::u16string& Latest() const { return latest_; }
    bool HasLatest() const { return lines_ != 0; }
    std::size_t Lines() const { return lines_; }

private:
    std::u16string Relay(std::u16string text, bool last);

    Utf8ChunkDecoder decoder_;
    std::u16string partial_;  // the start of a line whose end has not come
    std::u16string latest_;
    std::size_t lines_ = 0;
};

// The highest report of the tool's progress channel: per mille of the whole
// run that is done.
constexpr int kProgressDone = 1000;

// Reads the tool's progress channel: reports of ASCII decimal digits, 0 to
// 1000, each ended by "\n", cut anywhere between reads. A report that is not
// such a number is passed over, and so is one below the highest so far: the
// bar never moves back.
class ProgressReader {
public:
    // Takes one read; returns the highest report it completed when that moves
    // the run on, else nothing.
    std::optional<int> Take(std::string_view chunk);
    // The highest report so far, or -1 before the first.
    int Latest() const { return latest_; }

private:
    std::string report_;     // digits of the report not ended yet
    bool malformed_ = false;  // the report not ended yet is passed over
    int latest_ = -1;
};

// What the status line shows while the tool runs: the words for the run's
// step, after the share of the run that is done once the tool reports it
// ("42%  Step 2 of 3: writing the shares"). The percentage comes first so
// that words too long for the line do not hide it.
std::u16string StatusText(std::u16string_view message, std::optional<int> percent);

}  // namespace keelwin
