#include "KeelwinApp.h"

#include "KeelwinDlg.h"
#include "LaunchArguments.h"
#include "framework/Handles.h"

#include <commctrl.h>

#include <string>
#include <string_view>

namespace {

// The program's own switches, /check and /with <folder>, besides the target.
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

    // The taskbar button's progress is a shell object of the dialog's thread.
    const win::ComApartment apartment;

    CKeelwinDlg dlg;
    dlg.m_strTargetPath = cmdInfo.m_strFileName;
    dlg.m_bCheck = cmdInfo.m_launch.Result().check;
    for (const std::u16string& folder : cmdInfo.m_launch.Result().shareFolders)
        dlg.m_shareFolders.emplace_back(folder.begin(), folder.end());
    m_pMainWnd = &dlg;
    // The result does not matter: the program ends however the dialog ends.
    dlg.DoModal();

    // The dialog has closed: the program ends.
    return FALSE;
}
