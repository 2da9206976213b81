#pragma once
// Who may end a run: the state that the progress dialog and the tool runner
// share, which decides what closing the dialog means at each moment. Before
// the tool starts, closing ends the dialog at once and the tool is never
// started; while it works, closing asks first, and a stop the user asks for
// is carried out by the tool itself, after which the dialog closes; once the
// tool has done its work (it only pauses before it ends) or has ended,
// closing ends the dialog at once again, and asks nothing.
#include "logic/Box.h"

#include <atomic>
#include <mutex>
#include <string>

namespace keelwin {

class RunControl {
public:
    // Runner: the tool is about to start, for the first time or again after
    // an earlier run has ended; question is what closing the dialog will ask
    // meanwhile. False when the dialog has closed already: then the tool
    // must not start.
    bool BeginRun(Box question);
    // Runner: what closing asks from now on (what a stop leaves behind
    // changes as the run goes on).
    void SetQuestion(Box question);
    // Runner: the tool reports its work done; closing no longer stops it.
    void WorkDone();
    // Runner: the tool has ended (or could not start after BeginRun). True
    // when the user asked for the stop: the dialog waits for the runner's
    // word to close, and no outcome is shown.
    bool EndRun();

    enum class Closing {
        Now,   // end the dialog
        Ask,   // the tool works: ask Question() first
        Wait,  // a stop is under way: the dialog closes when the tool has ended
    };
    // Dialog: what a request to close means now. Now before the tool has
    // started, or between two runs, also means that it never starts again.
    Closing Close();
    // Dialog: the user chose to stop the tool. True when it still works: the
    // stop is to be signalled to it and the dialog waits; false when it has
    // done its work or ended meanwhile: the dialog closes now.
    bool RequestStop();

    // What closing asks during the run.
    Box Question() const;

private:
    enum State : int { NotStarted, Running, Stopping, Finishing, Ended, Abandoned };
    std::atomic<int> state_{NotStarted};
    // The question changes on the runner's thread while the dialog's may
    // read it; the lock is held only to copy it.
    mutable std::mutex questionLock_;
    Box question_;
};

}  // namespace keelwin
