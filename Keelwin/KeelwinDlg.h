#pragma once
// The progress dialog: a log box, a status line and a progress bar, which
// the tool runner fills while the share tool works on the target path.
#include "framework/CString.h"
#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "res/resource.h"

#include <memory>

class RunnerLink;

class CKeelwinDlg : public CDialogEx {
public:
    explicit CKeelwinDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_KEELWIN_DIALOG };

    // The target from the command line; may be empty (then nothing runs).
    CString m_strTargetPath;

protected:
    HICON m_hIcon;
    CWnd* m_pLogBox = nullptr;
    CWnd* m_pStatusLine = nullptr;
    // The runner's thread. Closing the handle does not stop the runner.
    win::Handle m_hWorkerThread;
    CWnd* m_pProgressBar = nullptr;
    // Shared with the runner, so that it leaves the controls alone once the
    // dialog is going away.
    std::shared_ptr<RunnerLink> m_pRunnerLink;

    BOOL OnInitDialog() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
