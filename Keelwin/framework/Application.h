#pragma once
// The application object and the program's entry. The program defines
// exactly one global object of a class derived from CWinApp; wWinMain calls
// its InitInstance, which is the program's whole life: it runs the program's
// dialog modally, and the program ends when it returns. There is no message
// loop besides the dialogs' own.
#include "framework/CString.h"
#include "framework/MessageMap.h"

class CWnd;

// The standard help command.
constexpr UINT ID_HELP = 0xE146;

// The restart-manager flag that asks for restarting alone.
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

class CWinThread : public CCmdTarget {
public:
    // The window that stands for the program: a dialog without a parent is
    // owned by it. Cleared when that window is destroyed.
    CWnd* m_pMainWnd = nullptr;

    // The program's work. Its result asks for a message loop afterwards;
    // there is none to run, so the program ends either way.
    virtual BOOL InitInstance() = 0;
};

// The command line as the framework parses it: m_strFileName is the first
// argument that does not begin with "-" or "/", unchanged; empty when there
// is none.
class CCommandLineInfo : public CObject {
public:
    CString m_strFileName;

    // Called for every argument in order; bFlag is set for a switch, whose
    // text comes without its "-" or "/". Switches are accepted and ignored;
    // a plain argument after the first is ignored too.
    virtual void ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL bLast);
};

class CWinApp : public CWinThread {
public:
    CWinApp();
    ~CWinApp() override;

    // The restart-manager support the program asks for; recorded only:
    // nothing here registers the program with the system's restart manager.
    DWORD m_dwRestartManagerSupportFlags = 0;

    BOOL InitInstance() override;

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    HICON LoadIcon(UINT nIDResource) const;

    // The standard help command: the program has no help file, so nothing.
    void OnHelp();
};

// The one application object.
CWinApp* AfxGetApp();
// Its main window, or nullptr.
CWnd* AfxGetMainWnd();
