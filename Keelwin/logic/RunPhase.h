#pragma once
// Where a run stands, read from the share tool's own lines: the step of a
// protection, the shares a restore is combining, how far a check has got.
// The status line says it in plain words, and what a stop would leave
// behind follows from it (the hint beside Cancel, the question on closing).
#include "logic/StopLeaves.h"
#include "messages/operations.h"

#include <string>
#include <string_view>

namespace keelwin {

class RunPhase {
public:
    RunPhase(messages::Operation operation, std::u16string fileName);

    // One message of the tool (a line without its header).
    void Take(std::u16string_view message);
    // The tool reported the whole of its work done.
    void WorkDone();

    // The step in plain words: "Step 2 of 3: writing the shares",
    // "Restoring report.pdf from shares 1 and 3".
    std::u16string Words() const;
    StopLeaves Leaves() const;

private:
    messages::Operation operation_;
    std::u16string fileName_;
    int step_ = 1;              // a protection's step, 1 to 3
    bool sharesPlaced_ = false;  // a protection's pass or a repair's rebuilding is over: shares are (being) placed
    bool done_ = false;
    int keyPair_[2] = {0, 0};   // the key pair being tried, once one combined
    int filePair_[2] = {0, 0};  // the file pair being tried under it
};

}  // namespace keelwin
