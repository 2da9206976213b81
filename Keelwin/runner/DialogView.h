#pragma once
// The progress dialog as a run sees it: what the run shows in its controls
// and its title (decided by keelwin::RunDisplay), the log, the boxes the run
// shows over the dialog and the folder picker.
#include "logic/OutcomeBoxes.h"
#include "logic/RunDisplay.h"
#include "logic/RunnerTexts.h"
#include "runner/DialogControls.h"
#include "views/Boxes.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class RunnerLink;

// The runner's hand on the dialog, shared by its threads: the one that
// relays the tool's output, the one that reads its progress, and the clock.
// Every change passes through the gate; false means the dialog is going or
// gone and the run should stop showing anything. The lock keeps each
// thread's decision about what to show together with the messages that show
// it; the dialog's thread never takes it.
class DialogView {
public:
    DialogView(const DialogControls& controls, std::shared_ptr<RunnerLink> link);

    // A run of the operation on the named file is about to begin (again,
    // after the folder picker): the title says so, and the bar and the clock
    // start over. fileBytes as keelwin::RunClock takes it.
    bool ShowRun(messages::Operation operation, std::u16string fileName, std::uint64_t fileBytes);
    // What closing asks while the run goes on, as things stand.
    keelwin::Box Question();
    // The tool has started.
    bool ShowStart();
    // One read of the tool's output: the lines it completed, for the log and
    // for the step they tell.
    bool ShowRead(const std::u16string& grown);
    // A report of the share of the run that is done.
    bool ShowProgress(int permille);
    // Time has passed.
    bool ShowTime();
    // The run is over and the user is asked for the folder of another share.
    bool ShowWaiting(const std::u16string& request);
    // The outcome: the status line and the title say it, the bar shows it.
    bool ShowEnd(const keelwin::RunEnd& end);
    // The tool has ended: nothing waits for the user any more, and a
    // question whether to stop it closes.
    bool RunOver();

    // A box over the dialog, waited for; its "Open folder" choice opens the
    // folder. The user's choice.
    BoxChoice ShowBox(const keelwin::Box& box);
    // The system's folder picker over the dialog; the folder chosen, or
    // nothing when the user cancelled.
    std::optional<std::wstring> PickFolder(const std::u16string& title, const std::wstring& startFolder);
    // A message box of the run's own, with the product's name as caption.
    int Ask(const std::u16string& text, UINT type);

    HWND Dialog() const { return dialog_; }

    // The run is over without an outcome to show: the dialog closes.
    void Finish();

private:
    // Enters the gate and takes the lock, has change update the display,
    // and shows what changed.
    template <class Change>
    bool Show(Change change);
    void Apply(const keelwin::Shown& shown);
    // Inside the gate: lets the tool go on and closes the question.
    void EndTheWaits();

    HWND dialog_;
    HWND statusLine_;
    HWND timeLine_;
    HWND hintLine_;
    HWND button_;
    HWND pauseButton_;
    std::shared_ptr<RunnerLink> link_;
    std::mutex mutex_;
    messages::Operation operation_ = messages::Operation::Split;
    std::u16string fileName_;
    std::optional<keelwin::RunDisplay> display_;
    // What the dialog shows now: as its template has it until the first change.
    keelwin::Shown applied_;
    std::optional<keelwin::StopLeaves> leaves_;
};
