#include "Application.h"

#include "CommandLineRule.h"

#include <shellapi.h>

#include <string_view>
#include <vector>

namespace {
CWinApp* theOneApp = nullptr;
HINSTANCE programInstance = nullptr;
CMFCVisualManager* visualManager = nullptr;
}  // namespace

CWinApp* AfxGetApp() { return theOneApp; }
CWnd* AfxGetMainWnd() { return theOneApp != nullptr ? theOneApp->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return programInstance; }
HINSTANCE AfxGetResourceHandle() { return programInstance; }

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return ExitInstance();
}

int CWinThread::ExitInstance() { return 0; }

void CCommandLineInfo::ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL) {
    if (!bFlag) m_strFileName = pszParam;
}

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR lpszAppName) {
    theOneApp = this;
    if (lpszAppName != nullptr) m_pszAppName = lpszAppName;
}

CWinApp::~CWinApp() {
    if (theOneApp == this) theOneApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey) { m_pszRegistryKey = lpszRegistryKey; }

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr) return;
    // The first entry is the program itself.
    std::vector<std::wstring_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const std::size_t target = framework::FirstPlainArgument(std::span<const std::wstring_view>(arguments));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const bool isSwitch = framework::IsSwitchArgument(arguments[i]);
        // Further plain arguments are not passed on: only the first names
        // the target.
        if (!isSwitch && i != target) continue;
        rCmdInfo.ParseParam(arguments[i].data() + (isSwitch ? 1 : 0), isSwitch, i + 1 == arguments.size());
    }
    ::LocalFree(argv);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
}

void CWinApp::OnHelp() {}

void AfxEnableControlContainer() {}

const CRuntimeClass CMFCVisualManager::classInfo{"CMFCVisualManager", &CMFCVisualManager::CreateObject};
const CRuntimeClass CMFCVisualManagerWindows::classInfo{"CMFCVisualManagerWindows",
                                                        &CMFCVisualManagerWindows::CreateObject};

CObject* CMFCVisualManager::CreateObject() { return new CMFCVisualManager; }
CObject* CMFCVisualManagerWindows::CreateObject() { return new CMFCVisualManagerWindows; }

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass* pRTIDefaultManager) {
    DestroyInstance();
    if (pRTIDefaultManager != nullptr)
        visualManager = static_cast<CMFCVisualManager*>(pRTIDefaultManager->m_pfnCreateObject());
}

CMFCVisualManager* CMFCVisualManager::GetInstance() { return visualManager; }

void CMFCVisualManager::DestroyInstance() {
    delete visualManager;
    visualManager = nullptr;
}

void ControlBarCleanUp() { CMFCVisualManager::DestroyInstance(); }

// The program's entry: the one application object was made during static
// initialisation; it does its work in InitInstance.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
    programInstance = hInstance;
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return 1;
    if (app->m_pszAppName.IsEmpty()) {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring_view name(path);
        if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
        if (const auto dot = name.rfind(L'.'); dot != std::wstring_view::npos) name = name.substr(0, dot);
        app->m_pszAppName = std::wstring(name);
    }
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
