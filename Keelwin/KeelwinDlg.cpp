#include "KeelwinDlg.h"

#include "AboutDlg.h"
#include "RunnerLink.h"
#include "RunnerTexts.h"
#include "runner/ToolRunner.h"
#include "framework/Application.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// The number of whole lines the log box shows at once: the height of its
// formatting rectangle in lines of its font, as the control itself counts.
int VisibleLines(CWnd* box) {
    RECT format{};
    box->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    CClientDC dc(box);
    const HGDIOBJ previous = SelectObject(dc.GetSafeHdc(), reinterpret_cast<HGDIOBJ>(box->SendMessage(WM_GETFONT)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.GetSafeHdc(), &metrics);
    SelectObject(dc.GetSafeHdc(), previous);
    return std::max(1, static_cast<int>((format.bottom - format.top) / std::max(1L, metrics.tmHeight)));
}

// Adds text at the end of the log box, where the newest line is. A box that
// shows its newest line goes on showing it; a box that the user has
// scrolled up to read stays where it is. The user's selection stays too,
// except for a bare caret in a box that follows the newest line: that moves
// to the end with it.
void AppendToLog(CWnd* box, LPCWSTR text) {
    const int lines = static_cast<int>(box->SendMessage(EM_GETLINECOUNT));
    const int first = static_cast<int>(box->SendMessage(EM_GETFIRSTVISIBLELINE));
    // The log ends with a line end, so its last line is the empty one after
    // the newest.
    const bool following = first + VisibleLines(box) >= lines - 1;
    DWORD selStart = 0, selEnd = 0;
    box->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const bool keepSelection = !following || selStart != selEnd;

    box->SendMessage(WM_SETREDRAW, FALSE);
    const LRESULT end = box->SendMessage(WM_GETTEXTLENGTH);
    box->SendMessage(EM_SETSEL, static_cast<WPARAM>(end), end);
    box->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    if (following) box->SendMessage(EM_SCROLLCARET);
    if (keepSelection) box->SendMessage(EM_SETSEL, selStart, static_cast<LPARAM>(selEnd));
    if (!following) {
        const int now = static_cast<int>(box->SendMessage(EM_GETFIRSTVISIBLELINE));
        box->SendMessage(EM_LINESCROLL, 0, first - now);
    }
    box->SendMessage(WM_SETREDRAW, TRUE);
    RedrawWindow(box->GetSafeHwnd(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

}  // namespace

CKeelwinDlg::CKeelwinDlg(CWnd* pParent) : CDialogEx(IDD_KEELWIN_DIALOG, pParent) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

BEGIN_MESSAGE_MAP(CKeelwinDlg, CDialogEx)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_COMMAND(IDOK, &CKeelwinDlg::OnOK)
    ON_COMMAND(IDCANCEL, &CKeelwinDlg::OnCancel)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_RUNNER_APPEND_LOG, &CKeelwinDlg::OnRunnerAppendLog)
    ON_MESSAGE(WM_RUNNER_FINISHED, &CKeelwinDlg::OnRunnerFinished)
END_MESSAGE_MAP()

BOOL CKeelwinDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE); pSysMenu != nullptr) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    if (m_strTargetPath.IsEmpty()) {
        // Started by hand rather than from Explorer: say how it is used.
        if (CWnd* pStatusLine = GetDlgItem(IDC_STATUS_LINE); pStatusLine != nullptr)
            pStatusLine->SetWindowText(ToWide(keelwin::kUsageHint).c_str());
        if (CWnd* pLogBox = GetDlgItem(IDC_LOG_BOX); pLogBox != nullptr)
            pLogBox->SetWindowText(ToWide(keelwin::UsageHintInLines()).c_str());
        return TRUE;
    }

    m_pLogBox = GetDlgItem(IDC_LOG_BOX);
    m_pStatusLine = GetDlgItem(IDC_STATUS_LINE);
    m_pProgressBar = GetDlgItem(IDC_PROGRESS_BAR);
    // The log is never cut: an edit control takes no more than 32767
    // characters by default, and zero lifts that limit as far as it goes.
    m_pLogBox->SendMessage(EM_SETLIMITTEXT, 0);

    // A themed progress bar ignores the bar colour. Naming a theme class
    // that no theme has (a blank) turns the theme off for this control, so
    // the green (and later the red) bar shows. An empty name would do on
    // Windows, but some implementations of the call refuse it.
    SetWindowTheme(m_pProgressBar->GetSafeHwnd(), L" ", L" ");
    m_pProgressBar->SendMessage(PBM_SETBARCOLOR, 0, RGB(0, 255, 0));

    // The runner gets copies of what it needs, on the heap, and owns them
    // once its thread runs: this object may go at any time after that.
    m_pRunnerLink = std::make_shared<RunnerLink>();
    auto pInputs = std::make_unique<RunnerInputs>(RunnerInputs{GetSafeHwnd(), m_pStatusLine->GetSafeHwnd(),
                                                               m_pProgressBar->GetSafeHwnd(), m_strTargetPath,
                                                               m_bCheck, m_shareFolders, m_pRunnerLink});
    m_hWorkerThread.reset(CreateThread(nullptr, 0x100000, ToolRunnerThread, pInputs.get(), 0, nullptr));
    if (m_hWorkerThread) pInputs.release();
    return TRUE;
}

void CKeelwinDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialogEx::OnSysCommand(nID, lParam);
    }
}

void CKeelwinDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        // Centre the icon in the client rectangle.
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialogEx::OnPaint();
    }
}

// The system asks for the cursor to show while the minimised window is
// dragged.
HCURSOR CKeelwinDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CKeelwinDlg::OnOK() {
    // Enter in the status line or the log box is no request to stop a run.
    if (!m_pRunnerLink || m_pRunnerLink->Control().Close() == keelwin::RunControl::Closing::Now) CDialogEx::OnOK();
}

void CKeelwinDlg::OnCancel() {
    if (!m_pRunnerLink) {
        CDialogEx::OnCancel();
        return;
    }
    switch (m_pRunnerLink->Control().Close()) {
    case keelwin::RunControl::Closing::Now:
        CDialogEx::OnCancel();
        return;
    case keelwin::RunControl::Closing::Wait:
        return;  // the tool is stopping; the runner's word closes the dialog
    case keelwin::RunControl::Closing::Ask:
        break;
    }
    // The run goes on while the question is open; it may end meanwhile.
    const std::wstring question = ToWide(m_pRunnerLink->Control().Question());
    const int answer = MessageBoxW(GetSafeHwnd(), question.c_str(), ToWide(keelwin::kProductName).c_str(),
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) return;
    // The tool removes what it has begun and ends; then the runner tells
    // this dialog, which closes. A run that has ended meanwhile has nothing
    // to stop.
    if (!m_pRunnerLink->StopTool()) CDialogEx::OnCancel();
}

LRESULT CKeelwinDlg::OnRunnerAppendLog(WPARAM, LPARAM lParam) {
    AppendToLog(m_pLogBox, reinterpret_cast<LPCWSTR>(lParam));
    return 0;
}

LRESULT CKeelwinDlg::OnRunnerFinished(WPARAM, LPARAM) {
    CDialogEx::OnCancel();
    return 0;
}

void CKeelwinDlg::OnDestroy() {
    if (m_pRunnerLink) {
        // Going while the tool runs (the system ends the program, say):
        // the tool stops and cleans up rather than going on unseen.
        if (m_pRunnerLink->Control().Close() == keelwin::RunControl::Closing::Ask) m_pRunnerLink->StopTool();
        // The controls go right after this window: from here on the runner
        // must leave them alone. It may be in the middle of changing one, by
        // messages this thread has to serve, so the wait serves them.
        m_pRunnerLink->CloseGateServingSentMessages();
    }
    CDialogEx::OnDestroy();
}
