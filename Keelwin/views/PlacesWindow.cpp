/*
 * Runs a modal dialog that gathers a folder for each share and closes with IDOK only once they
 * pass the checks. AskForPlaces keeps the state on its own stack and hands its address to the
 * dialog procedure, which stores it in the window for later commands. Browse only rewrites the
 * text of a row; Confirm reads the rows afresh, so typed and picked folders are checked alike.
 */
#include "views/PlacesWindow.h"

#include "framework/FullPath.h"
#include "framework/WideText.h"
#include "logic/RunDisplay.h"
#include "logic/RunnerTexts.h"
#include "logic/ThreePlaces.h"
#include "res/resource.h"
#include "shareset/share_count.h"
#include "views/FolderPicker.h"

#include <cstdio>

namespace {

// A row for each share folder.
constexpr std::array<int, share_set::kShares> kPlaceEdits{IDC_PLACE1, IDC_PLACE2, IDC_PLACE3};
constexpr std::array<int, share_set::kShares> kBrowseButtons{IDC_BROWSE1, IDC_BROWSE2, IDC_BROWSE3};

// rows keeps the paths the window opened with; chosen stays empty until Confirm accepts them all.
struct PlacesState {
    std::wstring fileName;
    Places rows;
    Places chosen;
};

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

// Protect: every row a folder that is there, then the volumes compared.
bool Confirm(HWND window, PlacesState& state) {
    // Gathered in a local, so that a refused row or a "No" leaves state.chosen untouched.
    Places full;
    std::array<std::u16string, share_set::kShares> volumes;
    for (int n = 0; n < share_set::kShares; ++n) {
        const std::wstring typed = TextOf(window, kPlaceEdits[n]);
        // Returns false so that a check can report, put the focus on the faulty row and leave in
        // one statement.
        const auto refuse = [&](const std::u16string& text) {
            Say(window, text, MB_OK | MB_ICONWARNING);
            SetFocus(GetDlgItem(window, kPlaceEdits[n]));
            return false;
        };
        if (typed.empty()) return refuse(keelwin::PlaceMissing(n + 1));
        full[n] = FullFolderPath(typed);
        const DWORD attributes = GetFileAttributesW(full[n].c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would let a
        // missing path through.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return refuse(keelwin::PlaceNotAFolder(n + 1, ToU16(full[n])));
        volumes[n] = VolumeOf(full[n]);
    }
    const std::u16string question =
        keelwin::SameVolumeQuestion(keelwin::PlacesOnOneVolume(volumes), ToU16(state.fileName));
    // An empty question means there is nothing to agree to. "No" is the default button, so Enter
    // alone does not accept a shared volume.
    if (!question.empty() && Say(window, question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return false;
    state.chosen = full;
    return true;
}

void Browse(HWND window, const PlacesState& state, int n) {
    std::wstring start = TextOf(window, kPlaceEdits[n]);
    // An emptied row starts the picker at the path it was first filled with.
    if (start.empty()) start = state.rows[n];
    const std::optional<std::wstring> picked =
        PickFolder(window, ToWide(keelwin::PlaceBrowseTitle(n + 1, ToU16(state.fileName))), FullFolderPath(start));
    if (picked) SetDlgItemTextW(window, kPlaceEdits[n], picked->c_str());
}

INT_PTR CALLBACK PlacesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<PlacesState*>(lParam);
        // WM_COMMAND does not carry the state, so its address is kept in the window.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        const std::u16string name = ToU16(state->fileName);
        SetWindowTextW(window, ToWide(keelwin::TitleWith(keelwin::PlacesCaption(name))).c_str());
        SetDlgItemTextW(window, IDC_PLACES_INTRO, ToWide(keelwin::PlacesIntro(name)).c_str());
        for (int n = 0; n < share_set::kShares; ++n) {
            SetDlgItemTextW(window, kPlaceEdits[n], state->rows[n].c_str());
            SetDlgItemTextW(window, kBrowseButtons[n], L"Browse\u2026");
        }
        return TRUE;
    }
    case WM_COMMAND: {
        auto* state = reinterpret_cast<PlacesState*>(GetWindowLongPtrW(window, DWLP_USER));
        const int id = LOWORD(wParam);
        for (int n = 0; n < share_set::kShares; ++n)
            if (id == kBrowseButtons[n]) {
                Browse(window, *state, n);
                return TRUE;
            }
        if (id == IDOK) {
            // After a refusal the window stays open with the rows as typed.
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

std::optional<Places> AskForPlaces(HWND owner, const std::wstring& fileName, const Places& rows) {
    PlacesState state{fileName, rows, {}};
    const INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PLACES), owner, PlacesProc,
                                           reinterpret_cast<LPARAM>(&state));
    // Covers cancelling and a dialog that could not be created, for which DialogBoxParamW returns
    // -1.
    if (answer != IDOK) return std::nullopt;
    return state.chosen;
}
