#pragma once
// The application object and program start. The program defines exactly one
// global object of a class derived from CWinApp; the framework's wWinMain
// calls its InitInstance and, when that returns TRUE, runs a message loop
// until WM_QUIT. A dialog program does all its work in InitInstance and
// returns FALSE, so the program ends right after it.
//
// Also here: the command-line parser, and stand-ins for the services that a
// generated dialog program switches on at start (control container, shell
// manager, visual manager, registry key). This program uses none of them, so
// they record what they are given and do nothing else.
#include "Window.h"

// The standard help command.
constexpr UINT ID_HELP = 0xE146;

// The restart-manager flag that asks for restarting alone.
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

class CWinThread : public CCmdTarget {
public:
    // The window that stands for the program; cleared when it is destroyed.
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance();
    // Runs the message loop until WM_QUIT, then ExitInstance.
    virtual int Run();
    virtual int ExitInstance();
};

// The command line as the framework parses it: m_strFileName is the first
// argument that does not begin with "-" or "/", unchanged; empty when there
// is none.
class CCommandLineInfo : public CObject {
public:
    CString m_strFileName;

    // Called for every argument in order; bFlag is set for a switch, whose
    // text comes without its "-" or "/". Switches are accepted and ignored.
    virtual void ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL bLast);
};

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // The application's name: the one given, else the program file's name
    // without its extension.
    CString m_pszAppName;
    // The restart-manager support the program asks for; recorded only.
    DWORD m_dwRestartManagerSupportFlags = 0;
    // The registry key under which settings would be kept; recorded only,
    // since the program keeps no settings.
    CString m_pszRegistryKey;

    BOOL InitInstance() override;

    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    HICON LoadIcon(UINT nIDResource) const;

    // The standard help command: the program has no help file, so nothing.
    void OnHelp();

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// ActiveX controls are not hosted: nothing to enable.
void AfxEnableControlContainer();

// Describes a class so that a service can create objects of it by name.
struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
};
#define RUNTIME_CLASS(theClass) (&theClass::classInfo)

// The shell manager serves shell list and tree controls, of which the
// program has none.
class CShellManager : public CObject {};

// The visual manager draws the framework's own toolbars and panes, of which
// the program has none; the Windows visual manager means "draw as the
// system draws", which plain Win32 controls do anyway.
class CMFCVisualManager : public CObject {
public:
    static const CRuntimeClass classInfo;
    static CObject* CreateObject();

    // Makes an object of the given class the program's visual manager.
    static void SetDefaultManager(const CRuntimeClass* pRTIDefaultManager);
    static CMFCVisualManager* GetInstance();
    static void DestroyInstance();
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
public:
    static const CRuntimeClass classInfo;
    static CObject* CreateObject();
};

// Releases what the visual manager holds; called once, at the end.
void ControlBarCleanUp();
