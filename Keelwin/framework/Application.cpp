#include "framework/Application.h"

#include "framework/CommandLineRule.h"
#include "framework/Handles.h"
#include "framework/Module.h"

#include <shellapi.h>

#include <string_view>
#include <vector>

namespace {
CWinApp* theOneApp = nullptr;
}  // namespace

CWinApp* AfxGetApp() { return theOneApp; }
CWnd* AfxGetMainWnd() { return theOneApp != nullptr ? theOneApp->m_pMainWnd : nullptr; }

void CCommandLineInfo::ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL) {
    // Only the first plain argument names the target.
    if (!bFlag && m_strFileName.IsEmpty()) m_strFileName = pszParam;
}

CWinApp::CWinApp() { theOneApp = this; }

CWinApp::~CWinApp() {
    if (theOneApp == this) theOneApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    int argc = 0;
    const win::LocalMemory<LPWSTR> argv(::CommandLineToArgvW(::GetCommandLineW(), &argc));
    if (!argv) return;
    // The first entry is the program itself. Every argument is handed on in
    // order, so that a program's own switches may take the argument after
    // them.
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view argument(argv.get()[i]);
        const bool isSwitch = framework::IsSwitchArgument(argument);
        rCmdInfo.ParseParam(argument.data() + (isSwitch ? 1 : 0), isSwitch, i + 1 == argc);
    }
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(nIDResource));
}

void CWinApp::OnHelp() {}

// The program's entry: the one application object was made during static
// initialisation; it does its work in InitInstance.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
    AfxSetInstanceHandle(hInstance);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return 1;
    app->InitInstance();
    return 0;
}
