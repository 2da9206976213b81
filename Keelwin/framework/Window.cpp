#include "framework/Window.h"

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem) {
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

CWnd* CWnd::GetDlgItem(int nID) {
    HWND child = ::GetDlgItem(m_hWnd, nID);
    if (child == nullptr) return nullptr;
    std::unique_ptr<CWnd>& wrapper = m_children[nID];
    if (!wrapper) wrapper = std::make_unique<CWnd>(child);
    wrapper->m_hWnd = child;
    return wrapper.get();
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
    m_systemMenu.m_hMenu = ::GetSystemMenu(m_hWnd, bRevert);
    return m_systemMenu.m_hMenu != nullptr ? &m_systemMenu : nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

void CWnd::CenterWindow() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const RECT& area = monitor.rcWork;
    const LONG x = area.left + ((area.right - area.left) - (window.right - window.left)) / 2;
    const LONG y = area.top + ((area.bottom - area.top) - (window.bottom - window.top)) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CWnd::DispatchMessageToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND) {
        // Menus, accelerators and button clicks are commands; other control
        // notifications are not.
        if (HIWORD(wParam) > 1 || !OnCmdMsg(LOWORD(wParam))) return false;
        result = 0;
        return true;
    }
    const MessageMapEntry* entry = FindMessageEntry(message, 0);
    if (entry == nullptr) return false;
    // Handlers may run nested modal loops that dispatch further messages to
    // this window, so the flag is kept per message.
    const bool outer = m_defaultRequested;
    m_defaultRequested = false;
    result = entry->handler(*this, wParam, lParam);
    const bool wantsDefault = m_defaultRequested;
    m_defaultRequested = outer;
    return !wantsDefault;
}

LRESULT CWnd::Default() {
    m_defaultRequested = true;
    return 0;
}

void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnDestroy() { Default(); }

void CWnd::PostNcDestroy() {
    for (auto& [id, child] : m_children) child->m_hWnd = nullptr;
    m_systemMenu.m_hMenu = nullptr;
    m_hWnd = nullptr;
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd), m_hDC(::GetDC(m_hWnd)) {}

CClientDC::~CClientDC() {
    if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, m_hDC);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd), m_hDC(::BeginPaint(m_hWnd, &m_ps)) {}

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
