#pragma once
// Thin wrappers over a window and what belongs to it (its system menu, its
// client rectangle, its paint device context), with the calls the front-end
// makes on them, and the dispatch of its messages through message maps. A
// wrapper does not own its window or menu: windows are destroyed by the
// system (a dialog's controls with the dialog), menus by their window.
#include "framework/MessageMap.h"

#include <map>
#include <memory>

struct CRect : RECT {
    CRect() : RECT{0, 0, 0, 0} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator LPRECT() { return this; }
};

class CMenu : public CObject {
public:
    HMENU m_hMenu = nullptr;

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
};

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}

    HWND GetSafeHwnd() const { return m_hWnd; }

    // A wrapper for the child window with the given id, kept by this window
    // for its lifetime; nullptr when there is no such child.
    CWnd* GetDlgItem(int nID);
    // The window's system menu (a copy of the standard one, which the window
    // may change), or nullptr.
    CMenu* GetSystemMenu(BOOL bRevert);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetWindowText(LPCWSTR lpszString);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    BOOL IsIconic() const;
    void GetClientRect(LPRECT lpRect) const;
    // Puts the window in the middle of the work area of the monitor it is
    // on (the screen less the taskbar).
    void CenterWindow();

    // Dispatches one message through the message maps; a command (menu,
    // accelerator, click) goes to OnCmdMsg. Returns true when a handler took
    // it and stored its result; false when the system's default processing
    // should run (no handler, or the handler called Default()).
    bool DispatchMessageToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The window is going away: children and menu wrappers let go of their
    // handles.
    virtual void PostNcDestroy();

protected:
    // Hands the message being handled back to the system's default
    // processing once the handler returns. Meant as a handler's whole body.
    LRESULT Default();

    // Default processing for the messages that derived classes may map.
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();

private:
    std::map<int, std::unique_ptr<CWnd>> m_children;
    CMenu m_systemMenu;
    bool m_defaultRequested = false;
};

// The device context of a window's client area, for measuring and drawing
// outside WM_PAINT: GetDC on construction, ReleaseDC on destruction.
class CClientDC : public CObject {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

    HDC GetSafeHdc() const { return m_hDC; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

// The device context for a WM_PAINT handler: BeginPaint on construction,
// EndPaint on destruction.
class CPaintDC : public CObject {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);

    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
    HDC m_hDC;
};
