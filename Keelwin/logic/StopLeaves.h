#pragma once
// What stopping a run at this moment leaves behind: RunPhase reads it from
// the tool's lines, and the hint beside Cancel and the question on closing
// say it.
namespace keelwin {

enum class StopLeaves {
    FoldersRemoved,      // a protection before its shares are placed: the share folders go
    SharesUnchecked,     // a protection whose shares are placed: the folders stay, not every pair checked
    NewSetRemoved,       // an update before its new shares take the earlier ones' place: the new folders go
    NothingWritten,      // a restore: the file is only written once it is whole
    CheckWritesNothing,  // a check
    NoSharePlaced,       // a repair before its rebuilt shares are placed: every share stays as it is
    RepairUnchecked,     // a repair whose rebuilt shares are placed: they stay, not every pair checked
    WorkDone,            // the tool has done its work and only pauses before it ends: nothing to stop
};

}  // namespace keelwin
