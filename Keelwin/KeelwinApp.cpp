#include "KeelwinApp.h"

#include "framework/FullPath.h"
#include "framework/Handles.h"
#include "framework/WideText.h"
#include "KeelwinDlg.h"
#include "logic/LaunchArguments.h"
#include "logic/Places.h"
#include "logic/RunnerLogic.h"
#include "shareset/shape.h"
#include "views/PlacesWindow.h"

#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The program's own switches (/check, /repair, /places, /restore-to,
// /with <folder>, /to <folder>) besides the target.
class CKeelwinCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL) override {
        const std::wstring_view text(pszParam);
        m_launch.Take(std::u16string(text.begin(), text.end()), bFlag != FALSE);
        const std::u16string& target = m_launch.Result().target;
        m_strFileName.assign(target.begin(), target.end());
    }

    keelwin::LaunchArguments m_launch;
};

// The places of a protection to places of the user's choice, one for each
// share folder of the set's shape, as the user confirms them in the places
// window: its rows start with the folders given with /to, then the folder
// beside the file. Nothing when the user cancelled. Asked only for a file: a
// folder is restored or checked as without places, and a path that is not
// there is reported by the run.
std::optional<std::vector<std::wstring>> ConfirmPlaces(const keelwin::Launch& launch) {
    const std::wstring target(launch.target.begin(), launch.target.end());
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (!launch.places || target.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::vector<std::wstring>();
    const keelwin::TargetLocation where = keelwin::SplitTargetPath(launch.target);
    const std::wstring beside = FullFolderPath(where.changeFolder ? ToWide(where.folder) : L".");
    std::vector<std::u16string> given;
    for (const std::u16string& folder : launch.toFolders) given.push_back(ToU16(FullFolderPath(ToWide(folder))));
    // The default shape is the only one a protection makes so far.
    const share_set::Shape shape = share_set::kDefaultShape;
    std::vector<std::wstring> rows;
    for (const std::u16string& row : keelwin::StartingPlaces(shape, given, ToU16(beside))) rows.push_back(ToWide(row));
    return AskForPlaces(nullptr, ToWide(where.name), shape, rows);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKeelwinApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CKeelwinApp::CKeelwinApp() {
    // Asks for restart support alone, and on purpose nothing acts on it: a
    // restart by the system (after an update, a reboot or a hang) would run
    // the same command line again, so it would split a file a second time
    // (over share folders that exist now, or that the user has begun to move
    // away) or restore a file again. A run happens only when the user starts
    // it.
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CKeelwinApp theApp;

BOOL CKeelwinApp::InitInstance() {
    // The progress bar is a common control; the manifest asks for version 6
    // of them, which must be initialised before any dialog is made.
    INITCOMMONCONTROLSEX InitCtrls;
    InitCtrls.dwSize = sizeof(InitCtrls);
    InitCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&InitCtrls);

    CWinApp::InitInstance();

    CKeelwinCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);

    // The taskbar button's progress and the places window's folder picker
    // are shell objects of this thread.
    const win::ComApartment apartment;

    // A protection to places of the user's choice runs only once the user
    // has confirmed them; cancelled, nothing runs and the program ends.
    const std::optional<std::vector<std::wstring>> places = ConfirmPlaces(cmdInfo.m_launch.Result());
    if (!places) return FALSE;

    CKeelwinDlg dlg;
    dlg.m_places = *places;
    dlg.m_strTargetPath = cmdInfo.m_strFileName;
    // /check goes before /repair when both are given.
    if (cmdInfo.m_launch.Result().check)
        dlg.m_operation = messages::Operation::Check;
    else if (cmdInfo.m_launch.Result().repair)
        dlg.m_operation = messages::Operation::Repair;
    dlg.m_bRestoreTo = cmdInfo.m_launch.Result().restoreTo;
    for (const std::u16string& folder : cmdInfo.m_launch.Result().shareFolders)
        dlg.m_shareFolders.emplace_back(folder.begin(), folder.end());
    m_pMainWnd = &dlg;
    // The result does not matter: the program ends however the dialog ends.
    dlg.DoModal();

    // The dialog has closed: the program ends.
    return FALSE;
}
