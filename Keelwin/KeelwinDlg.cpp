#include "KeelwinDlg.h"

#include "AboutDlg.h"
#include "RunnerLink.h"
#include "ToolRunner.h"
#include "framework/Application.h"

#include <commctrl.h>
#include <uxtheme.h>

CKeelwinDlg::CKeelwinDlg(CWnd* pParent) : CDialogEx(IDD_KEELWIN_DIALOG, pParent) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

BEGIN_MESSAGE_MAP(CKeelwinDlg, CDialogEx)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
    ON_WM_DESTROY()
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

    if (m_strTargetPath.IsEmpty()) return TRUE;

    m_pLogBox = GetDlgItem(IDC_LOG_BOX);
    m_pStatusLine = GetDlgItem(IDC_STATUS_LINE);
    m_pProgressBar = GetDlgItem(IDC_PROGRESS_BAR);

    // A themed progress bar ignores the bar colour. Naming a theme class
    // that no theme has (a blank) turns the theme off for this control, so
    // the green (and later the red) bar shows. An empty name would do on
    // Windows, but some implementations of the call refuse it.
    SetWindowTheme(m_pProgressBar->GetSafeHwnd(), L" ", L" ");
    m_pProgressBar->SendMessage(PBM_SETBARCOLOR, 0, RGB(0, 255, 0));

    // The runner gets copies of what it needs, on the heap, and owns them
    // once its thread runs: this object may go at any time after that.
    m_pRunnerLink = std::make_shared<RunnerLink>();
    auto pInputs = std::make_unique<RunnerInputs>(RunnerInputs{
        GetSafeHwnd(), m_pLogBox->GetSafeHwnd(), m_pStatusLine->GetSafeHwnd(), m_pProgressBar->GetSafeHwnd(),
        m_strTargetPath, m_pRunnerLink});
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

void CKeelwinDlg::OnDestroy() {
    // The controls go right after this window: from here on the runner must
    // leave them alone. It may be in the middle of changing one, by messages
    // this thread has to serve, so the wait serves them.
    if (m_pRunnerLink) m_pRunnerLink->CloseGateServingSentMessages();
    CDialogEx::OnDestroy();
}
