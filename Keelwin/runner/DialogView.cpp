#include "runner/DialogView.h"

#include "RunnerLink.h"
#include "framework/Handles.h"
#include "runner/ToolRunner.h"
#include "runner/WideText.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cwchar>

namespace {

constexpr wchar_t kSplitSuccess[] =
    L"Completed with success.\nOriginal file is encrypted with 256-bit AES\nThe encrypted file is split into 3 "
    L"shares.\nDon't forget to move the shares to different locations like USB drives.\nFolder names start with "
    L"Vesk\n";
constexpr wchar_t kCombineSuccess[] = L"Completed with success.\nOriginal file is re-created successfully\n";

// The folder picker's callback: once it is ready, it shows the folder whose
// path the caller gave.
int CALLBACK OpenAt(HWND picker, UINT message, LPARAM, LPARAM path) {
    if (message == BFFM_INITIALIZED) SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, path);
    return 0;
}

class ProgressControl {
public:
    explicit ProgressControl(HWND bar) : bar_(bar) {}
    void StepIt() { SendMessageW(bar_, PBM_STEPIT, 0, 0); }
    int GetPos() { return static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0)); }
    void SetPos(int pos) { SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(pos), 0); }

private:
    HWND bar_;
};

}  // namespace

DialogView::DialogView(const RunnerInputs& in)
    : dialog_(in.dialog), statusLine_(in.statusLine), progressBar_(in.progressBar), link_(in.link) {}

bool DialogView::ShowRead(const std::u16string& grown, const keelwin::LineRelay& relay) {
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    {
        const std::lock_guard lock(mutex_);
        if (!grown.empty()) {
            const std::wstring text = ToWide(grown);
            SendMessageW(dialog_, WM_RUNNER_APPEND_LOG, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SetWindowTextW(statusLine_, ToWide(display_.Message(relay.Latest())).c_str());
        }
        if (display_.MeasuresActivity()) {
            ProgressControl bar(progressBar_);
            keelwin::StepProgress(bar);
        }
    }
    gate.Leave();
    return true;
}

bool DialogView::ShowProgress(int permille) {
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    {
        const std::lock_guard lock(mutex_);
        if (const auto shown = display_.Report(permille)) {
            ProgressControl(progressBar_).SetPos(shown->percent);
            SetWindowTextW(statusLine_, ToWide(shown->status).c_str());
        }
    }
    gate.Leave();
    return true;
}

bool DialogView::ShowOutcome(DWORD exitCode, keelwin::Operation operation, const keelwin::LineRelay& relay,
                             const keelwin::ShareReport& report, std::u16string_view target,
                             std::u16string_view about) {
    ShowEnd(exitCode, relay);
    if (operation == keelwin::Operation::Check) {
        const keelwin::CheckOutcome outcome = keelwin::CheckOutcomeText(exitCode, report, about, relay.Latest());
        const UINT icon = outcome.severity == keelwin::Severity::Information ? MB_ICONINFORMATION
                          : outcome.severity == keelwin::Severity::Warning   ? MB_ICONWARNING
                                                                             : MB_ICONERROR;
        Ask(outcome.text, MB_OK | icon);
    } else if (exitCode != 0) {
        const bool combine = operation == keelwin::Operation::Restore;
        const std::wstring text = ToWide(keelwin::FailureText(relay.Latest(), combine ? target : u""));
        MessageBoxW(dialog_, text.c_str(), L"Status", MB_OK | MB_ICONERROR);
    } else {
        MessageBoxW(dialog_, operation == keelwin::Operation::Restore ? kCombineSuccess : kSplitSuccess, L"Status",
                    MB_OK | MB_ICONINFORMATION);
    }
    return true;
}

bool DialogView::ShowEnd(DWORD exitCode, const keelwin::LineRelay& relay) {
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    {
        const std::lock_guard lock(mutex_);
        SendMessageW(progressBar_, PBM_SETPOS, 100, 0);
        if (exitCode != 0) {
            SendMessageW(progressBar_, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
            // The tool's last word, without the share done, which no
            // longer means anything.
            if (relay.HasLatest()) SetWindowTextW(statusLine_, ToWide(relay.Latest()).c_str());
        } else {
            SetWindowTextW(statusLine_, L"Completed with success. Great!");
        }
    }
    gate.Leave();
    return true;
}

bool DialogView::ShowNewRun() {
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    {
        const std::lock_guard lock(mutex_);
        display_ = keelwin::RunDisplay();
        SendMessageW(progressBar_, PBM_SETBARCOLOR, 0, RGB(0, 255, 0));
        SendMessageW(progressBar_, PBM_SETPOS, 0, 0);
    }
    gate.Leave();
    return true;
}

std::optional<std::wstring> DialogView::PickFolder(const std::u16string& text, const std::wstring& startFolder) {
    const std::wstring title = ToWide(text);
    BROWSEINFOW browse{};
    browse.hwndOwner = dialog_;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = OpenAt;
    browse.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());
    const win::CoTaskMemory<ITEMIDLIST> chosen(SHBrowseForFolderW(&browse));
    if (!chosen) return std::nullopt;
    std::wstring path(MAX_PATH, L'\0');
    if (!SHGetPathFromIDListW(chosen.get(), path.data())) return std::nullopt;
    path.resize(wcslen(path.c_str()));
    return path;
}

int DialogView::Ask(const std::u16string& text, UINT type) {
    return MessageBoxW(dialog_, ToWide(text).c_str(), ToWide(keelwin::kProductName).c_str(), type);
}

bool DialogView::ShowStatus(const std::u16string& text) {
    keelwin::RelayGate& gate = link_->Gate();
    if (!gate.Enter()) return false;
    SetWindowTextW(statusLine_, ToWide(text).c_str());
    gate.Leave();
    return true;
}

void DialogView::Finish() { PostMessageW(dialog_, WM_RUNNER_FINISHED, 0, 0); }
