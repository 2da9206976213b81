#include "KeelwinDlg.h"

#include "AboutDlg.h"
#include "framework/Application.h"
#include "logic/ProgressBar.h"
#include "logic/RunnerTexts.h"
#include "runner/DialogControls.h"
#include "runner/RunnerLink.h"
#include "runner/ToolRunner.h"
#include "views/Boxes.h"
#include "views/WindowPlace.h"
#include "shareset/shape.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// The bar's colours: the run going on or done, a warning, a failure.
constexpr COLORREF kBarColours[] = {RGB(0, 255, 0), RGB(255, 204, 0), RGB(255, 0, 0)};

COLORREF ColourOf(keelwin::BarColour colour) {
    switch (colour) {
    case keelwin::BarColour::Warning: return kBarColours[1];
    case keelwin::BarColour::Error: return kBarColours[2];
    case keelwin::BarColour::Normal: break;
    }
    return kBarColours[0];
}

// Shows the bar's state in the progress control: its marquee while nothing
// is reported yet, else its position, in the state's colour.
void ShowBar(CWnd* bar, const keelwin::BarState& state) {
    const HWND control = bar->GetSafeHwnd();
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    const bool marquee = state.mode == keelwin::BarMode::Indeterminate;
    if (marquee != ((style & PBS_MARQUEE) != 0)) {
        if (!marquee) bar->SendMessage(PBM_SETMARQUEE, FALSE, 0);
        SetWindowLongPtrW(control, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~LONG_PTR{PBS_MARQUEE});
        if (marquee) bar->SendMessage(PBM_SETMARQUEE, TRUE, 40);
    }
    if (!marquee)
        bar->SendMessage(PBM_SETPOS, state.mode == keelwin::BarMode::Position ? static_cast<WPARAM>(state.percent) : 0);
    bar->SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(ColourOf(state.colour)));
}

int HeightOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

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
    ON_COMMAND(IDC_DETAILS, &CKeelwinDlg::OnDetails)
    ON_COMMAND(IDC_PAUSE, &CKeelwinDlg::OnPause)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_RUNNER_APPEND_LOG, &CKeelwinDlg::OnRunnerAppendLog)
    ON_MESSAGE(WM_RUNNER_FINISHED, &CKeelwinDlg::OnRunnerFinished)
    ON_MESSAGE(WM_RUNNER_SHOW_BAR, &CKeelwinDlg::OnRunnerShowBar)
    ON_MESSAGE(WM_RUNNER_CLOSE_QUESTION, &CKeelwinDlg::OnRunnerCloseQuestion)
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

    m_pLogBox = GetDlgItem(IDC_LOG_BOX);
    m_pStatusLine = GetDlgItem(IDC_STATUS_LINE);
    m_pProgressBar = GetDlgItem(IDC_PROGRESS_BAR);
    // Folded, the dialog loses the log box and the gap above it: it ends as
    // far below the buttons as, unfolded, it ends below the log box.
    RECT logBox{}, buttons{};
    GetWindowRect(m_pLogBox->GetSafeHwnd(), &logBox);
    GetWindowRect(GetDlgItem(IDC_DETAILS)->GetSafeHwnd(), &buttons);
    m_nHeightWithDetails = HeightOf(GetSafeHwnd());
    m_nHeightWithoutDetails = m_nHeightWithDetails - (logBox.bottom - buttons.bottom);

    if (m_strTargetPath.IsEmpty()) {
        // Started by hand rather than through a verb: say how it is used, in
        // the log box, which shows the whole of it. Nothing runs, so there
        // is nothing to cancel.
        m_pStatusLine->SetWindowText(ToWide(keelwin::kUsageHint).c_str());
        m_pLogBox->SetWindowText(ToWide(keelwin::UsageHintInLines(share_set::kDefaultShape)).c_str());
        GetDlgItem(IDCANCEL)->SetWindowText(L"Close");
        ::ShowWindow(GetDlgItem(IDC_PAUSE)->GetSafeHwnd(), SW_HIDE);
        ShowDetails(true);
        CenterWindow();
        PlaceApartFromOtherRuns(GetSafeHwnd());
        return TRUE;
    }
    // The step in plain words says what happens; the tool's own lines are
    // there for whoever asks for them.
    ShowDetails(false);
    CenterWindow();
    // Another run's window may stand there: this one opens beside it.
    PlaceApartFromOtherRuns(GetSafeHwnd());
    // The log is never cut: an edit control takes no more than 32767
    // characters by default, and zero lifts that limit as far as it goes.
    m_pLogBox->SendMessage(EM_SETLIMITTEXT, 0);

    // A themed progress bar ignores the bar colour. Naming a theme class
    // that no theme has (a blank) turns the theme off for this control, so
    // the green (and later the red) bar shows. An empty name would do on
    // Windows, but some implementations of the call refuse it.
    SetWindowTheme(m_pProgressBar->GetSafeHwnd(), L" ", L" ");
    m_pProgressBar->SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(kBarColours[0]));
    m_pTaskbar = std::make_unique<TaskbarButton>(GetSafeHwnd());

    // The runner gets copies of what it needs, on the heap, and owns them
    // once its thread runs: this object may go at any time after that.
    m_pRunnerLink = std::make_shared<RunnerLink>();
    const DialogControls controls{GetSafeHwnd(),
                                  m_pStatusLine->GetSafeHwnd(),
                                  GetDlgItem(IDC_TIME_LINE)->GetSafeHwnd(),
                                  GetDlgItem(IDC_HINT_LINE)->GetSafeHwnd(),
                                  GetDlgItem(IDCANCEL)->GetSafeHwnd(),
                                  GetDlgItem(IDC_PAUSE)->GetSafeHwnd()};
    auto pInputs = std::make_unique<RunnerInputs>(RunnerInputs{controls, m_strTargetPath, m_operation, m_shareFolders,
                                                               m_pRunnerLink, m_places, m_bRestoreTo});
    m_hWorkerThread.reset(CreateThread(nullptr, 0x100000, ToolRunnerThread, pInputs.get(), 0, nullptr));
    if (m_hWorkerThread) pInputs.release();
    return TRUE;
}

void CKeelwinDlg::ShowDetails(bool show) {
    m_bDetailsShown = show;
    ShowWindow(m_pLogBox->GetSafeHwnd(), show ? SW_SHOW : SW_HIDE);
    RECT window{};
    GetWindowRect(GetSafeHwnd(), &window);
    SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, window.right - window.left,
                 show ? m_nHeightWithDetails : m_nHeightWithoutDetails, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetDlgItem(IDC_DETAILS)->SetWindowText(show ? L"Hide details" : L"Show details");
}

void CKeelwinDlg::OnDetails() { ShowDetails(!m_bDetailsShown); }

void CKeelwinDlg::OnPause() {
    if (!m_pRunnerLink || m_pRunnerLink->Control().Close() != keelwin::RunControl::Closing::Ask) return;
    // The button says at once what it does next; the runner's clock shows
    // the pause in the status line, the times and the taskbar button.
    const bool pause = !m_pRunnerLink->Paused();
    m_pRunnerLink->SetUserPaused(pause);
    GetDlgItem(IDC_PAUSE)->SetWindowText(pause ? L"Resume" : L"Pause");
}

namespace {

// The question whether to stop: the box of this thread's that the dialog
// owns.
BOOL CALLBACK FindQuestion(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<std::pair<HWND, HWND>*>(param);
    wchar_t className[16] = L"";
    GetClassNameW(window, className, 16);
    if (GetWindow(window, GW_OWNER) != found->first || std::wstring_view(className) != L"#32770") return TRUE;
    found->second = window;
    return FALSE;
}

}  // namespace

LRESULT CKeelwinDlg::OnRunnerCloseQuestion(WPARAM, LPARAM) {
    if (!m_pRunnerLink || !m_pRunnerLink->Asking()) return 0;
    std::pair<HWND, HWND> found{GetSafeHwnd(), nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindQuestion, reinterpret_cast<LPARAM>(&found));
    // Answered Keep going: the dialog stays and shows the outcome. A
    // question about to open has no window yet: it is looked for again in a
    // moment.
    if (found.second) {
        // A task dialog clicks its button; a message box (where there is no
        // task dialog) takes No.
        ::SendMessageW(found.second, TDM_CLICK_BUTTON, kKeepButton, 0);
        if (::IsWindow(found.second)) ::SendMessageW(found.second, WM_COMMAND, IDNO, 0);
    }
    else ::PostMessageW(GetSafeHwnd(), WM_RUNNER_CLOSE_QUESTION, 0, 0);
    return 0;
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
    // The tool waits at its next block while the question is open, so what
    // the question says a stop leaves behind stays true until the answer.
    // Should the run end meanwhile (its work done, or the tool gone), the
    // runner closes the question: there is nothing left to ask about.
    m_pRunnerLink->SetAsking(true);
    // Its buttons say what each does; the safe one, Keep going, is the
    // default.
    if (ShowBox(GetSafeHwnd(), m_pRunnerLink->Control().Question()) != BoxChoice::Act) {
        m_pRunnerLink->SetAsking(false);
        return;
    }
    // The tool removes what it has begun and ends; then the runner tells
    // this dialog, which closes. A run that has ended meanwhile has nothing
    // to stop. The stop is asked for before the wait ends, so the tool goes
    // no further than the question said.
    const bool stopping = m_pRunnerLink->StopTool();
    m_pRunnerLink->SetAsking(false);
    if (!stopping) CDialogEx::OnCancel();
}

LRESULT CKeelwinDlg::OnRunnerAppendLog(WPARAM, LPARAM lParam) {
    AppendToLog(m_pLogBox, reinterpret_cast<LPCWSTR>(lParam));
    return 0;
}

LRESULT CKeelwinDlg::OnRunnerShowBar(WPARAM, LPARAM lParam) {
    const auto& state = *reinterpret_cast<const keelwin::BarState*>(lParam);
    ShowBar(m_pProgressBar, state);
    m_pTaskbar->Show(keelwin::ForTaskbar(state));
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
