#pragma once
// The progress dialog as a run sees it: the log, the status line, the bar,
// the boxes the run shows over the dialog and the folder picker.
#include "RunnerLogic.h"
#include "RunnerTexts.h"
#include "ShareReport.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class RunnerLink;
struct RunnerInputs;

// The runner's hand on the dialog, shared by its two threads: the one that
// relays the tool's output and the one that reads its progress. Every change
// passes through the gate; false means the dialog is going or gone and the
// run should stop showing anything. The lock keeps each thread's decision
// about the bar and the status line together with the messages that carry
// it out; the dialog's thread never takes it.
class DialogView {
public:
    explicit DialogView(const RunnerInputs& in);

    // One read of the tool's output: the lines it completed (grown, for the
    // log; the latest for the status line) and, while the bar measures
    // activity, one step of the bar.
    bool ShowRead(const std::u16string& grown, const keelwin::LineRelay& relay);

    // A report of the share of the run that is done.
    bool ShowProgress(int permille);

    // The end of the run and its box: a check's verdict, a failure with
    // the tool's last word, or success.
    bool ShowOutcome(DWORD exitCode, keelwin::Operation operation, const keelwin::LineRelay& relay,
                     const keelwin::ShareReport& report, std::u16string_view target, std::u16string_view about);

    // The bar full, red after a failure, and the status line's last word.
    bool ShowEnd(DWORD exitCode, const keelwin::LineRelay& relay);

    // Another run begins: the bar green and empty, measuring activity again.
    bool ShowNewRun();

    // The system's folder picker, owned by the dialog, with text above its
    // folders, opened at the given folder (a full path); the folder chosen,
    // or nothing when the user cancelled.
    std::optional<std::wstring> PickFolder(const std::u16string& text, const std::wstring& startFolder);

    // A message box of the run's own, with the product's name as caption.
    int Ask(const std::u16string& text, UINT type);

    bool ShowStatus(const std::u16string& text);

    // The run is over without an outcome to show: the dialog closes.
    void Finish();

private:
    HWND dialog_;
    HWND statusLine_;
    HWND progressBar_;
    std::shared_ptr<RunnerLink> link_;
    std::mutex mutex_;
    keelwin::RunDisplay display_;
};
