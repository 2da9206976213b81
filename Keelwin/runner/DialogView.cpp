#include "runner/DialogView.h"

#include "framework/WideText.h"
#include "runner/RunnerLink.h"
#include "views/Boxes.h"
#include "views/FolderPicker.h"

#include <utility>

namespace {

std::uint64_t Now() { return GetTickCount64(); }

}  // namespace

DialogView::DialogView(const DialogControls& controls, std::shared_ptr<RunnerLink> link)
    : dialog_(controls.dialog),
      statusLine_(controls.statusLine),
      timeLine_(controls.timeLine),
      hintLine_(controls.hintLine),
      button_(controls.closeButton),
      pauseButton_(controls.pauseButton),
      link_(std::move(link)) {
    applied_.title = keelwin::kProductName;
    applied_.running = true;
}

template <class Change>
bool DialogView::Show(Change change) {
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    {
        const std::lock_guard lock(mutex_);
        if (display_) Apply(change(*display_));
    }
    gate.Leave();
    return true;
}

bool DialogView::ShowRun(messages::Operation operation, std::u16string fileName, std::uint64_t fileBytes) {
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    {
        const std::lock_guard lock(mutex_);
        operation_ = operation;
        fileName_ = std::move(fileName);
        display_.emplace(operation_, fileName_, fileBytes);
        Apply(display_->Now());
    }
    gate.Leave();
    return true;
}

keelwin::Box DialogView::Question() {
    const std::lock_guard lock(mutex_);
    return keelwin::StopQuestion(operation_, fileName_,
                                 display_ ? display_->Leaves() : keelwin::StopLeaves::FoldersRemoved);
}

bool DialogView::ShowStart() {
    return Show([](keelwin::RunDisplay& display) { return display.Start(Now()); });
}

bool DialogView::ShowRead(const std::u16string& grown) {
    if (grown.empty()) return !link_->Gate().IsClosed();
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    {
        const std::lock_guard lock(mutex_);
        const std::wstring text = ToWide(grown);
        SendMessageW(dialog_, WM_RUNNER_APPEND_LOG, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (display_) {
            const std::uint64_t now = Now();
            for (std::size_t start = 0; start < grown.size();) {
                const std::size_t end = grown.find(u"\r\n", start);
                display_->Line(std::u16string_view(grown).substr(start, end - start), now);
                if (end == std::u16string::npos) break;
                start = end + 2;
            }
            Apply(display_->Now());
        }
    }
    gate.Leave();
    return true;
}

bool DialogView::ShowProgress(int permille) {
    return Show([permille](keelwin::RunDisplay& display) { return display.Report(permille, Now()); });
}

bool DialogView::ShowTime() {
    // The clock also carries the pause: the user's, or the question's.
    const bool paused = link_->Paused();
    return Show([paused](keelwin::RunDisplay& display) {
        display.Pause(paused, Now());
        return display.Tick(Now());
    });
}

bool DialogView::ShowWaiting(const std::u16string& request) {
    return Show([&request](keelwin::RunDisplay& display) { return display.Waiting(request, Now()); });
}

bool DialogView::ShowEnd(const keelwin::RunEnd& end) {
    return Show([&end](keelwin::RunDisplay& display) { return display.End(end.outcome, end.words, Now()); });
}

bool DialogView::RunOver() {
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    {
        const std::lock_guard lock(mutex_);
        EndTheWaits();
        if (display_) Apply(display_->Pause(false, Now()));
    }
    gate.Leave();
    return true;
}

void DialogView::EndTheWaits() {
    link_->ReleasePauses();
    SendMessageW(dialog_, WM_RUNNER_CLOSE_QUESTION, 0, 0);
}

void DialogView::Apply(const keelwin::Shown& shown) {
    // The bar and the taskbar button belong to the dialog's thread. The bar
    // goes first, so that it is never behind the percentage in the words.
    if (shown.bar != applied_.bar) SendMessageW(dialog_, WM_RUNNER_SHOW_BAR, 0, reinterpret_cast<LPARAM>(&shown.bar));
    if (shown.title != applied_.title) SetWindowTextW(dialog_, ToWide(shown.title).c_str());
    if (shown.status != applied_.status) SetWindowTextW(statusLine_, ToWide(shown.status).c_str());
    if (shown.times != applied_.times) SetWindowTextW(timeLine_, ToWide(shown.times).c_str());
    if (shown.hint != applied_.hint) SetWindowTextW(hintLine_, ToWide(shown.hint).c_str());
    if (shown.running != applied_.running) {
        SetWindowTextW(button_, shown.running ? L"Cancel" : L"Close");
        // Once there is nothing to stop, there is nothing to pause either;
        // what is left to do is to close, and the focus goes there.
        EnableWindow(pauseButton_, shown.running);
        if (!shown.running) SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button_), TRUE);
    }
    if (shown.paused != applied_.paused) SetWindowTextW(pauseButton_, shown.paused ? L"Resume" : L"Pause");
    applied_ = shown;

    // What closing means follows what a stop would leave behind.
    const keelwin::StopLeaves leaves = display_->Leaves();
    if (leaves_ != leaves) {
        leaves_ = leaves;
        keelwin::RunControl& control = link_->Control();
        if (leaves == keelwin::StopLeaves::WorkDone) {
            control.WorkDone();
            // The tool only pauses before it ends: held there, it never would.
            EndTheWaits();
        } else control.SetQuestion(keelwin::StopQuestion(operation_, fileName_, leaves));
    }
}

BoxChoice DialogView::ShowBox(const keelwin::Box& box) {
    const BoxChoice choice = ::ShowBox(dialog_, box);
    if (choice == BoxChoice::OpenFolder) {
        OpenFolder(ToWide(box.openFolder));
        for (const std::u16string& folder : box.moreFolders) OpenFolder(ToWide(folder));
    }
    return choice;
}

std::optional<std::wstring> DialogView::PickFolder(const std::u16string& title, const std::wstring& startFolder) {
    return ::PickFolder(dialog_, ToWide(title), startFolder);
}

int DialogView::Ask(const std::u16string& text, UINT type) {
    return MessageBoxW(dialog_, ToWide(text).c_str(), ToWide(keelwin::kProductName).c_str(), type);
}

void DialogView::Finish() { PostMessageW(dialog_, WM_RUNNER_FINISHED, 0, 0); }
