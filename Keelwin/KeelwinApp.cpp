#include "KeelwinApp.h"

#include "KeelwinDlg.h"

#include <commctrl.h>

#include <memory>

BEGIN_MESSAGE_MAP(CKeelwinApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CKeelwinApp::CKeelwinApp() { m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART; }

CKeelwinApp theApp;

BOOL CKeelwinApp::InitInstance() {
    // The progress bar is a common control; the manifest asks for version 6
    // of them, which must be initialised before any dialog is made.
    INITCOMMONCONTROLSEX InitCtrls;
    InitCtrls.dwSize = sizeof(InitCtrls);
    InitCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&InitCtrls);

    CWinApp::InitInstance();

    AfxEnableControlContainer();
    auto pShellManager = std::make_unique<CShellManager>();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    SetRegistryKey(L"Local AppWizard-Generated Applications");

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);

    CKeelwinDlg dlg;
    dlg.m_strTargetPath = cmdInfo.m_strFileName;
    m_pMainWnd = &dlg;
    // The result does not matter: the program ends however the dialog ends.
    dlg.DoModal();

    pShellManager.reset();
    ControlBarCleanUp();

    // The dialog has closed: end the program rather than run a message loop.
    return FALSE;
}
