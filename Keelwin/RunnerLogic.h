#pragma once
// What the tool runner decides without touching the system: where the tool
// runs and under which name it sees its target, how the tool's output turns
// into the log and the status line, and how the progress bar moves. Text is
// UTF-16 (char16_t) here so that it means the same on every platform; the
// runner hands it to Win32 as wchar_t.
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

// The status text of a chunk of the tool's output: what follows its first
// TAB, or the whole chunk when it has none. Later TABs and line breaks stay.
std::u16string_view StatusTextOf(std::u16string_view chunk);

// Decodes the tool's UTF-8 output chunk by chunk. A multi-byte sequence cut
// off at the end of a chunk is carried over and decoded with the next one.
// Bytes that are not UTF-8 become U+FFFD, one for each maximal invalid part
// (as the system's own decoder does). A zero byte ends the chunk's text: the
// bytes after it are dropped, and nothing is carried over from that chunk.
class Utf8ChunkDecoder {
public:
    std::u16string Decode(std::string_view chunk);
    // Bytes of an incomplete sequence waiting for the next chunk.
    std::size_t Pending() const { return pending_.size(); }

private:
    std::string pending_;
};

// Turns each chunk that the runner reads into the texts it shows: the log
// grows by the chunk's status text and "\r\n", and the status line shows the
// status text.
class ChunkRelay {
public:
    struct Shown {
        const std::u16string& log;
        const std::u16string& status;
    };
    Shown Take(std::string_view chunk);

private:
    Utf8ChunkDecoder decoder_;
    std::u16string log_;
    std::u16string status_;
};

// The progress bar's position after a chunk. The bar keeps the control's
// own range and step (0 to 100 by 10); it measures activity, not
// completion, so when a step brings it to the top it starts again from 0.
constexpr int kProgressWrapPoint = 100;

// Steps a progress control once per chunk. Bar offers StepIt(), GetPos()
// and SetPos(int), each a message to the control.
template <class Bar>
void StepProgress(Bar& bar) {
    bar.StepIt();
    if (bar.GetPos() == kProgressWrapPoint) bar.SetPos(0);
}

}  // namespace keelwin
