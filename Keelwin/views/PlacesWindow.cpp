#include "views/PlacesWindow.h"

#include "framework/FullPath.h"
#include "framework/WideText.h"
#include "logic/Places.h"
#include "logic/RunDisplay.h"
#include "logic/RunnerTexts.h"
#include "res/resource.h"
#include "views/FolderPicker.h"

#include <cstdio>
#include <utility>

namespace {

// Row n's controls (n from 1): each kind's base id plus n.
int LabelId(int n) { return IDC_PLACE_LABEL_BASE + n; }
int FolderId(int n) { return IDC_PLACE_FOLDER_BASE + n; }
int BrowseId(int n) { return IDC_PLACE_BROWSE_BASE + n; }

struct PlacesState {
    std::wstring fileName;
    share_set::Shape shape;
    std::vector<std::wstring> rows;
    std::vector<std::wstring> chosen;
    int RowCount() const { return static_cast<int>(rows.size()); }
};

std::wstring TextOf(HWND window, int id) {
    const HWND control = GetDlgItem(window, id);
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    // Spaces around a pasted path do not belong to it.
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

int Say(HWND window, const std::u16string& text, UINT type) {
    return MessageBoxW(window, ToWide(text).c_str(), ToWide(keelwin::kProductName).c_str(), type);
}

// A copy of a control of the template's row 1 for another row: the same
// class, styles and font, the row's id, after `after` in the tab order.
HWND CopyControl(HWND window, HWND model, int id, HWND after) {
    wchar_t className[64] = L"";
    GetClassNameW(model, className, 64);
    const HWND copy = CreateWindowExW(static_cast<DWORD>(GetWindowLongPtrW(model, GWL_EXSTYLE)), className, L"",
                                      static_cast<DWORD>(GetWindowLongPtrW(model, GWL_STYLE)), 0, 0, 0, 0, window,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                      nullptr);
    SendMessageW(copy, WM_SETFONT, SendMessageW(model, WM_GETFONT, 0, 0), FALSE);
    SetWindowPos(copy, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return copy;
}

// The template holds row 1; rows 2 and on are copies of it, each after the
// row above in the tab order, so that Tab goes down the rows to Protect.
void MakeRows(HWND window, int rows) {
    HWND after = GetDlgItem(window, BrowseId(1));
    for (int n = 2; n <= rows; ++n)
        for (const auto& [model, id] : {std::pair{LabelId(1), LabelId(n)}, std::pair{FolderId(1), FolderId(n)},
                                        std::pair{BrowseId(1), BrowseId(n)}})
            after = CopyControl(window, GetDlgItem(window, model), id, after);
}

void Place(HWND window, int id, const keelwin::DialogRect& at) {
    RECT r{at.x, at.y, at.x + at.width, at.y + at.height};
    MapDialogRect(window, &r);
    MoveWindow(GetDlgItem(window, id), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

// Every row, the buttons below them and the window's size as the layout has
// them, the window centred on its monitor's work area again, as its
// template's was.
void LayOut(HWND window, int rows) {
    const keelwin::PlacesLayout layout = keelwin::LayOutPlaces(rows);
    for (int n = 1; n <= rows; ++n) {
        const keelwin::PlaceRow& row = layout.rows[static_cast<std::size_t>(n - 1)];
        Place(window, LabelId(n), row.label);
        Place(window, FolderId(n), row.folder);
        Place(window, BrowseId(n), row.browse);
    }
    Place(window, IDOK, layout.protect);
    Place(window, IDCANCEL, layout.cancel);

    RECT client{0, 0, layout.width, layout.height};
    MapDialogRect(window, &client);
    AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    const int width = client.right - client.left, height = client.bottom - client.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT now{};
    GetWindowRect(window, &now);
    int x = now.left, y = now.top;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        x = (monitor.rcWork.left + monitor.rcWork.right - width) / 2;
        y = (monitor.rcWork.top + monitor.rcWork.bottom - height) / 2;
    }
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The volume the folder is on, as the system names it: the name of the
// volume mounted where the folder's path meets it, or failing that (a
// network share, say) its serial number; empty when neither can be told.
std::u16string VolumeOf(const std::wstring& folder) {
    wchar_t mount[MAX_PATH + 1] = L"";
    if (!GetVolumePathNameW(folder.c_str(), mount, MAX_PATH + 1)) return {};
    wchar_t name[64] = L"";
    if (GetVolumeNameForVolumeMountPointW(mount, name, 64)) return ToU16(name);
    DWORD serial = 0;
    if (!GetVolumeInformationW(mount, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return {};
    wchar_t text[32];
    std::swprintf(text, 32, L"serial %08lX", static_cast<unsigned long>(serial));
    return ToU16(text);
}

// Protect: every row a folder that is there, then the volumes compared.
bool Confirm(HWND window, PlacesState& state) {
    std::vector<std::wstring> full;
    std::vector<std::u16string> volumes;
    for (int n = 1; n <= state.RowCount(); ++n) {
        const std::wstring typed = TextOf(window, FolderId(n));
        const auto refuse = [&](const std::u16string& text) {
            Say(window, text, MB_OK | MB_ICONWARNING);
            SetFocus(GetDlgItem(window, FolderId(n)));
            return false;
        };
        if (typed.empty()) return refuse(keelwin::PlaceMissing(n));
        const std::wstring folder = FullFolderPath(typed);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return refuse(keelwin::PlaceNotAFolder(n, ToU16(folder)));
        full.push_back(folder);
        volumes.push_back(VolumeOf(folder));
    }
    const std::u16string question =
        keelwin::SameVolumeQuestion(state.shape, keelwin::PlacesOnOneVolume(volumes), ToU16(state.fileName));
    if (!question.empty() && Say(window, question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return false;
    state.chosen = full;
    return true;
}

void Browse(HWND window, const PlacesState& state, int n) {
    std::wstring start = TextOf(window, FolderId(n));
    if (start.empty()) start = state.rows[static_cast<std::size_t>(n - 1)];
    const std::optional<std::wstring> picked =
        PickFolder(window, ToWide(keelwin::PlaceBrowseTitle(n, ToU16(state.fileName))), FullFolderPath(start));
    if (picked) SetDlgItemTextW(window, FolderId(n), picked->c_str());
}

INT_PTR CALLBACK PlacesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<PlacesState*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        const std::u16string name = ToU16(state->fileName);
        SetWindowTextW(window, ToWide(keelwin::TitleWith(keelwin::PlacesCaption(state->shape, name))).c_str());
        SetDlgItemTextW(window, IDC_PLACES_INTRO, ToWide(keelwin::PlacesIntro(state->shape, name)).c_str());
        MakeRows(window, state->RowCount());
        LayOut(window, state->RowCount());
        for (int n = 1; n <= state->RowCount(); ++n) {
            SetDlgItemTextW(window, LabelId(n), ToWide(keelwin::PlaceLabel(n)).c_str());
            SetDlgItemTextW(window, FolderId(n), state->rows[static_cast<std::size_t>(n - 1)].c_str());
            SetDlgItemTextW(window, BrowseId(n), L"Browse\u2026");
        }
        return TRUE;
    }
    case WM_COMMAND: {
        auto* state = reinterpret_cast<PlacesState*>(GetWindowLongPtrW(window, DWLP_USER));
        const int id = LOWORD(wParam);
        if (id > BrowseId(0) && id <= BrowseId(state->RowCount())) {
            Browse(window, *state, id - BrowseId(0));
            return TRUE;
        }
        if (id == IDOK) {
            if (Confirm(window, *state)) EndDialog(window, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(window, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace

std::optional<std::vector<std::wstring>> AskForPlaces(HWND owner, const std::wstring& fileName,
                                                      const share_set::Shape& shape,
                                                      const std::vector<std::wstring>& rows) {
    PlacesState state{fileName, shape, rows, {}};
    const INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PLACES), owner, PlacesProc,
                                           reinterpret_cast<LPARAM>(&state));
    if (answer != IDOK) return std::nullopt;
    return state.chosen;
}
