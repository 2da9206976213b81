#include "views/PlacesWindow.h"

#include "framework/FullPath.h"
#include "framework/WideText.h"
#include "logic/AsciiCase.h"
#include "logic/Glossary.h"
#include "logic/Places.h"
#include "logic/WorkingFolder.h"
#include "shareset/names.h"
#include "logic/RunDisplay.h"
#include "logic/RunnerTexts.h"
#include "res/resource.h"
#include "views/Boxes.h"
#include "views/FolderPicker.h"
#include "views/WindowPlace.h"

#include <cstdio>
#include <string_view>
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
    // A repair's: the share folders made again, one a row, those found, and
    // the drives each row offers; empty for a protection.
    std::vector<int> rebuilt = {};
    std::vector<keelwin::FoundFolder> found = {};
    std::vector<keelwin::OfferedDrive> offered = {};
    int RowCount() const { return static_cast<int>(rows.size()); }
    bool Rebuilding() const { return !rebuilt.empty(); }
};

// A repair's rows name their share folders, which takes a wider label.
constexpr int kRebuildLabelWidth = 60;
// A row's list of drives drops below it this far (dialog units).
constexpr int kListHeight = 96;

std::wstring TextOf(HWND window, int id) {
    const HWND control = GetDlgItem(window, id);
    const int length = GetWindowTextLengthW(control);
    // One character more than the text, for the terminating null; the resize below then cuts the
    // string to the count really copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    // Spaces around a pasted path do not belong to it.
    const std::size_t first = text.find_first_not_of(L" \t");
    // A row of blanks counts as empty, so Confirm refuses it as missing.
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

// A repair's row 1 offers drives: its folder is a list one may also type
// into, made in the edit's place, with its id and font, before the other
// rows are copied from it.
void MakeDriveList(HWND window) {
    const HWND edit = GetDlgItem(window, FolderId(1));
    const HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"COMBOBOX", L"",
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0,
                                      0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(FolderId(1))),
                                      GetModuleHandleW(nullptr), nullptr);
    SendMessageW(list, WM_SETFONT, SendMessageW(edit, WM_GETFONT, 0, 0), FALSE);
    SetWindowPos(list, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(edit);
}

void Place(HWND window, int id, keelwin::DialogRect at) {
    // A list's height is its field's and its drop-down's.
    if (wchar_t name[16] = L""; GetClassNameW(GetDlgItem(window, id), name, 16) && std::wstring_view(name) == L"ComboBox")
        at.height += kListHeight;
    RECT r{at.x, at.y, at.x + at.width, at.y + at.height};
    MapDialogRect(window, &r);
    MoveWindow(GetDlgItem(window, id), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

// Every row, the buttons below them and the window's size as the layout has
// them, the window centred on its monitor's work area again, as its
// template's was.
void LayOut(HWND window, int rows, int labelWidth) {
    const keelwin::PlacesLayout layout = keelwin::LayOutPlaces(rows, labelWidth);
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
    PlaceApartFromOtherRuns(window);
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
    // Padded to eight hex digits: a serial of 0x1A2B gives "serial 00001A2B".
    std::swprintf(text, 32, L"serial %08lX", static_cast<unsigned long>(serial));
    return ToU16(text);
}

// The system's drives a share folder could be made on: those that are
// there and may be written (no drive without a disc, no CD), each with its
// volume and whether it is removable.
std::vector<keelwin::Drive> Drives() {
    std::vector<keelwin::Drive> drives;
    const DWORD letters = GetLogicalDrives();
    for (int d = 0; d < 26; ++d) {
        if ((letters & (1u << d)) == 0) continue;
        const std::wstring root{static_cast<wchar_t>(L'A' + d), L':', L'\\'};
        const UINT type = GetDriveTypeW(root.c_str());
        if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE && type != DRIVE_REMOTE && type != DRIVE_RAMDISK) continue;
        drives.push_back({ToU16(root), VolumeOf(root), type == DRIVE_REMOVABLE});
    }
    return drives;
}

// A row's text as a place: an offered drive's text is its root.
std::wstring PlaceOf(const PlacesState& state, const std::wstring& typed) {
    for (const keelwin::OfferedDrive& drive : state.offered)
        if (ToU16(typed) == drive.text) return ToWide(drive.root);
    return typed;
}


// Rebuild: every row a folder that is there, without a folder of its share
// folder's name in it (that may be the share folder not found), then its
// volume against those of the share folders found and of the rows above.
bool ConfirmRebuild(HWND window, PlacesState& state) {
    std::vector<std::wstring> full;
    std::vector<std::pair<int, std::u16string>> volumes;  // by share folder
    for (const keelwin::FoundFolder& f : state.found) volumes.emplace_back(f.number, VolumeOf(ToWide(f.folder)));
    const std::u16string suffix = share_set::FileNameNoDots(ToU16(state.fileName));
    for (int row = 1; row <= state.RowCount(); ++row) {
        const int n = state.rebuilt[static_cast<std::size_t>(row - 1)];
        const auto refuse = [&](const std::u16string& text) {
            Say(window, text, MB_OK | MB_ICONWARNING);
            SetFocus(GetDlgItem(window, FolderId(row)));
            return false;
        };
        const std::wstring typed = PlaceOf(state, TextOf(window, FolderId(row)));
        if (typed.empty()) return refuse(keelwin::RebuildPlaceMissing(n));
        const std::wstring folder = FullFolderPath(typed);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return refuse(keelwin::RebuildPlaceNotAFolder(n, ToU16(folder)));
        const std::u16string there = keelwin::PathInFolder(ToU16(folder), share_set::folderName(n, suffix));
        if (GetFileAttributesW(ToWide(there).c_str()) != INVALID_FILE_ATTRIBUTES)
            return refuse(keelwin::RebuildPlaceTaken(n, there));
        const std::u16string volume = VolumeOf(folder);
        std::vector<int> sameDrive;
        for (const auto& [m, v] : volumes)
            if (!volume.empty() && keelwin::SameWithoutCase(v, volume)) sameDrive.push_back(m);
        if (!sameDrive.empty() &&
            ShowBox(window, keelwin::RebuildOnOneDriveQuestion(state.shape, ToU16(state.fileName), n, sameDrive)) !=
                BoxChoice::Act) {
            SetFocus(GetDlgItem(window, FolderId(row)));
            return false;
        }
        volumes.emplace_back(n, volume);
        full.push_back(folder);
    }
    state.chosen = full;
    return true;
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
    const keelwin::Box question =
        keelwin::SameVolumeQuestion(state.shape, keelwin::PlacesOnOneVolume(volumes), ToU16(state.fileName));
    if (!question.heading.empty() && ShowBox(window, question) != BoxChoice::Act) return false;
    state.chosen = full;
    return true;
}

void Browse(HWND window, const PlacesState& state, int n) {
    std::wstring start = TextOf(window, FolderId(n));
    if (start.empty()) start = state.rows[static_cast<std::size_t>(n - 1)];
    const std::u16string title =
        state.Rebuilding() ? u"Choose where to rebuild share folder " +
                                 keelwin::words::Numeral(state.rebuilt[static_cast<std::size_t>(n - 1)]) + u" of " +
                                 ToU16(state.fileName)
                           : keelwin::PlaceBrowseTitle(n, ToU16(state.fileName));
    const std::optional<std::wstring> picked = PickFolder(window, ToWide(title), FullFolderPath(PlaceOf(state, start)));
    if (picked) SetDlgItemTextW(window, FolderId(n), picked->c_str());
}

INT_PTR CALLBACK PlacesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<PlacesState*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        const std::u16string name = ToU16(state->fileName);
        const bool rebuilding = state->Rebuilding();
        SetWindowTextW(window, ToWide(keelwin::TitleWith(rebuilding ? keelwin::RebuildCaption(name, state->rebuilt)
                                                                    : keelwin::PlacesCaption(state->shape, name)))
                                   .c_str());
        SetDlgItemTextW(window, IDC_PLACES_INTRO,
                        ToWide(rebuilding ? keelwin::RebuildIntro(name, state->rebuilt)
                                          : keelwin::PlacesIntro(state->shape, name))
                            .c_str());
        if (rebuilding) {
            MakeDriveList(window);
            SetDlgItemTextW(window, IDOK, L"Rebuild");
        }
        MakeRows(window, state->RowCount());
        LayOut(window, state->RowCount(), rebuilding ? kRebuildLabelWidth : 32);
        for (int n = 1; n <= state->RowCount(); ++n) {
            const std::size_t row = static_cast<std::size_t>(n - 1);
            SetDlgItemTextW(window, LabelId(n),
                            ToWide(rebuilding ? keelwin::RebuildLabel(state->rebuilt[row]) : keelwin::PlaceLabel(n)).c_str());
            for (const keelwin::OfferedDrive& drive : state->offered)
                SendDlgItemMessageW(window, FolderId(n), CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(ToWide(drive.text).c_str()));
            SetDlgItemTextW(window, FolderId(n), state->rows[row].c_str());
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
            if (state->Rebuilding() ? ConfirmRebuild(window, *state) : Confirm(window, *state)) EndDialog(window, IDOK);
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

std::optional<std::vector<std::wstring>> Ask(HWND owner, PlacesState& state) {
    const INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PLACES), owner, PlacesProc,
                                           reinterpret_cast<LPARAM>(&state));
    if (answer != IDOK) return std::nullopt;
    return state.chosen;
}

}  // namespace

std::optional<std::vector<std::wstring>> AskForPlaces(HWND owner, const std::wstring& fileName,
                                                      const share_set::Shape& shape,
                                                      const std::vector<std::wstring>& rows) {
    PlacesState state{fileName, shape, rows, {}};
    return Ask(owner, state);
}

std::optional<std::vector<std::wstring>> AskForRebuildPlaces(HWND owner, const std::wstring& fileName,
                                                             const share_set::Shape& shape,
                                                             const std::vector<int>& rebuilt,
                                                             const std::vector<keelwin::FoundFolder>& found) {
    PlacesState state{fileName, shape, {}, {}, rebuilt, found, {}};
    std::vector<std::pair<int, std::u16string>> volumes;
    for (const keelwin::FoundFolder& f : found) volumes.emplace_back(f.number, VolumeOf(ToWide(f.folder)));
    state.offered = keelwin::OfferedDrives(Drives(), volumes);
    // Each row starts with the first drive that holds no share folder found.
    const std::wstring first =
        !state.offered.empty() && !state.offered.front().holdsAShare ? ToWide(state.offered.front().text) : L"";
    state.rows.assign(rebuilt.size(), first);
    return Ask(owner, state);
}
