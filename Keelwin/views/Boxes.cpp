#include "views/Boxes.h"

#include "framework/WideText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kOpenFolder = 100;
constexpr int kRepair = 101;
constexpr int kFindAnotherShare = 102;
constexpr int kRestoreToDocuments = 103;
constexpr int kRestoreTo = 104;
constexpr int kRestoreHere = 105;
constexpr int kReplace = 106;
constexpr int kProtectAgain = 107;
constexpr int kRebuildElsewhere = 108;
constexpr int kAct = 110;

using TaskDialogIndirectCall = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog comes with version 6 of the common controls, which the
// manifest asks for; looked up rather than imported, so that the program
// still starts (with plain message boxes) where it is missing.
TaskDialogIndirectCall FindTaskDialog() {
    const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (controls == nullptr) return nullptr;
    return reinterpret_cast<TaskDialogIndirectCall>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

PCWSTR TaskIcon(keelwin::Severity severity) {
    switch (severity) {
    case keelwin::Severity::Warning: return TD_WARNING_ICON;
    case keelwin::Severity::Error: return TD_ERROR_ICON;
    case keelwin::Severity::Information: break;
    }
    return TD_INFORMATION_ICON;
}

UINT BoxIcon(keelwin::Severity severity) {
    switch (severity) {
    case keelwin::Severity::Warning: return MB_ICONWARNING;
    case keelwin::Severity::Error: return MB_ICONERROR;
    case keelwin::Severity::Information: break;
    }
    return MB_ICONINFORMATION;
}

// Puts the box over the middle of its owner once it has its final size: a
// box is laid out after it is placed, and a long one would otherwise stand
// off the dialog's centre. Kept on the owner's monitor.
void CentreOver(HWND box, HWND owner) {
    RECT b{}, o{};
    if (!GetWindowRect(box, &b) || !GetWindowRect(owner, &o)) return;
    int x = (o.left + o.right) / 2 - (b.right - b.left) / 2;
    int y = (o.top + o.bottom) / 2 - (b.bottom - b.top) / 2;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right - (b.right - b.left))));
        y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom - (b.bottom - b.top))));
    }
    SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HRESULT CALLBACK OnTaskDialog(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR owner) {
    if (notification == TDN_CREATED) CentreOver(box, reinterpret_cast<HWND>(owner));
    return S_OK;
}

// The task dialog's buttons for the box's choices, in the order they are
// offered; the first is a question's default.
std::vector<TASKDIALOG_BUTTON> ChoiceButtons(const keelwin::Box& box) {
    std::vector<TASKDIALOG_BUTTON> buttons;
    if (!box.offersDocuments.empty()) buttons.push_back({kRestoreToDocuments, L"Restore to Documents"});
    if (box.offersRestoreTo) buttons.push_back({kRestoreTo, L"Restore to\u2026"});
    if (box.offersRestoreHere) buttons.push_back({kRestoreHere, L"Restore here anyway"});
    if (box.offersReplace) buttons.push_back({kReplace, L"Replace"});
    if (box.offersProtectAgain) buttons.push_back({kProtectAgain, L"Protect again in their place"});
    if (box.offersAnotherShare) buttons.push_back({kFindAnotherShare, L"Find another share folder\u2026"});
    if (box.offersRebuildElsewhere) buttons.push_back({kRebuildElsewhere, L"Rebuild elsewhere\u2026"});
    if (box.offersRepair) buttons.push_back({kRepair, L"Repair"});
    if (!box.openFolder.empty())
        buttons.push_back({kOpenFolder, box.moreFolders.empty() ? L"Open folder" : L"Open folders"});
    return buttons;
}

BoxChoice ChoiceOf(int pressed) {
    switch (pressed) {
    case kOpenFolder: return BoxChoice::OpenFolder;
    case kRepair: return BoxChoice::Repair;
    case kFindAnotherShare: return BoxChoice::FindAnotherShare;
    case kRestoreToDocuments: return BoxChoice::RestoreToDocuments;
    case kRestoreTo: return BoxChoice::RestoreTo;
    case kRestoreHere: return BoxChoice::RestoreHere;
    case kReplace: return BoxChoice::Replace;
    case kProtectAgain: return BoxChoice::ProtectAgain;
    case kRebuildElsewhere: return BoxChoice::RebuildElsewhere;
    case kAct: return BoxChoice::Act;
    default: return BoxChoice::Ok;
    }
}

// The box as a task dialog: its heading, its text, a button a choice; the
// choice made, or nothing when the task dialog could not be shown.
std::optional<BoxChoice> AskInTaskDialog(TaskDialogIndirectCall taskDialog, HWND owner, const keelwin::Box& box) {
    const std::wstring caption = ToWide(keelwin::kBoxCaption);
    const std::wstring heading = ToWide(box.heading), body = ToWide(box.body);
    const std::wstring act = ToWide(box.act), keep = ToWide(box.keep);
    std::vector<TASKDIALOG_BUTTON> buttons = ChoiceButtons(box);
    // A two-answer question: its answers alone, the safe one last.
    const bool twoAnswers = !box.act.empty();
    if (twoAnswers) buttons = {{kAct, act.c_str()}, {kKeepButton, keep.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Esc and the close button answer as OK (a question's Cancel) does;
    // the box sits over the dialog it belongs to.
    const bool question = keelwin::IsQuestion(box);
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = twoAnswers ? 0 : question ? TDCBF_CANCEL_BUTTON : TDCBF_OK_BUTTON;
    config.pszWindowTitle = caption.c_str();
    config.pszMainIcon = TaskIcon(box.severity);
    config.pszMainInstruction = heading.c_str();
    config.pszContent = body.empty() ? nullptr : body.c_str();
    if (!buttons.empty()) {
        config.pButtons = buttons.data();
        config.cButtons = static_cast<UINT>(buttons.size());
    }
    // A question's first choice is the safe one, unless every choice
    // changes something.
    config.nDefaultButton = twoAnswers             ? kKeepButton
                            : !question            ? IDOK
                            : box.cancelByDefault ? IDCANCEL
                                                  : buttons.front().nButtonID;
    config.pfCallback = OnTaskDialog;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(owner);
    int pressed = 0;
    if (FAILED(taskDialog(&config, &pressed, nullptr, nullptr))) return std::nullopt;
    return ChoiceOf(pressed);
}

// Without the task dialog a two-answer question is a Yes/No one, its
// answers named in the text, No the default.
BoxChoice AskYesOrNo(HWND owner, const keelwin::Box& box) {
    const std::wstring text = ToWide(keelwin::TextOf(box)) + L"\n\nYes: " + ToWide(box.act) + L". No: " + ToWide(box.keep) + L".";
    return MessageBoxW(owner, text.c_str(), ToWide(keelwin::kBoxCaption).c_str(),
                       MB_YESNO | MB_DEFBUTTON2 | BoxIcon(box.severity)) == IDYES
               ? BoxChoice::Act
               : BoxChoice::Ok;
}

// Without the task dialog the choices before a restore are a question:
// Yes takes the first offered, No the second.
BoxChoice AskInMessageBox(HWND owner, const keelwin::Box& box) {
    if (!box.act.empty()) return AskYesOrNo(owner, box);
    std::vector<std::pair<BoxChoice, const wchar_t*>> offered;
    if (!box.offersDocuments.empty()) offered.emplace_back(BoxChoice::RestoreToDocuments, L"restores it to Documents");
    if (box.offersRestoreTo) offered.emplace_back(BoxChoice::RestoreTo, L"lets you choose a folder");
    if (box.offersRestoreHere) offered.emplace_back(BoxChoice::RestoreHere, L"restores it here anyway");
    if (box.offersReplace) offered.emplace_back(BoxChoice::Replace, L"replaces it");
    if (box.offersProtectAgain) offered.emplace_back(BoxChoice::ProtectAgain, L"protects it again in their place");
    if (box.offersAnotherShare && box.offersRebuildElsewhere) {
        offered.emplace_back(BoxChoice::FindAnotherShare, L"lets you find another share folder");
        offered.emplace_back(BoxChoice::RebuildElsewhere, L"lets you choose where to rebuild it");
    }
    std::wstring text = ToWide(keelwin::TextOf(box)) + L"\n\nYes " + offered[0].second;
    if (offered.size() > 1) text += std::wstring(L", No ") + offered[1].second;
    text += L".";
    const UINT defaultButton = !box.cancelByDefault ? MB_DEFBUTTON1 : offered.size() > 1 ? MB_DEFBUTTON3 : MB_DEFBUTTON2;
    const int answer = MessageBoxW(owner, text.c_str(), ToWide(keelwin::kBoxCaption).c_str(),
                                   (offered.size() > 1 ? MB_YESNOCANCEL : MB_OKCANCEL) | BoxIcon(box.severity) |
                                       defaultButton);
    if (answer == IDYES || answer == IDOK) return offered[0].first;
    if (answer == IDNO && offered.size() > 1) return offered[1].first;
    return BoxChoice::Ok;
}

// Without the task dialog a box that offers one thing to do (another share
// folder, a repair) asks whether to do it now; any other box tells.
BoxChoice TellInMessageBox(HWND owner, const keelwin::Box& box) {
    const std::wstring caption = ToWide(keelwin::kBoxCaption);
    std::wstring text = ToWide(keelwin::TextOf(box));
    const auto offer = [&](const wchar_t* question, BoxChoice choice) {
        text += question;
        return MessageBoxW(owner, text.c_str(), caption.c_str(), MB_YESNO | BoxIcon(box.severity)) == IDYES
                   ? choice
                   : BoxChoice::Ok;
    };
    if (box.offersAnotherShare) return offer(L"\n\nFind another share folder now?", BoxChoice::FindAnotherShare);
    if (box.offersRepair) return offer(L"\n\nRepair the share set now?", BoxChoice::Repair);
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | BoxIcon(box.severity));
    return BoxChoice::Ok;
}

}  // namespace

BoxChoice ShowBox(HWND owner, const keelwin::Box& box) {
    if (const TaskDialogIndirectCall taskDialog = FindTaskDialog())
        if (const std::optional<BoxChoice> choice = AskInTaskDialog(taskDialog, owner, box)) return *choice;
    return keelwin::IsQuestion(box) ? AskInMessageBox(owner, box) : TellInMessageBox(owner, box);
}

bool OpenFolder(const std::wstring& folder) {
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI;
    open.lpVerb = L"open";
    open.lpFile = folder.c_str();
    open.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&open) != FALSE;
}
