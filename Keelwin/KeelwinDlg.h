#pragma once
// The progress dialog: a log box, a status line and a progress bar, which
// the tool runner fills while the share tool works on the target path. It
// may be closed at any time; while the tool runs, closing stops the tool
// first, when the user agrees.
#include "framework/CString.h"
#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "res/resource.h"

#include <memory>
#include <string>
#include <vector>

class RunnerLink;

class CKeelwinDlg : public CDialogEx {
public:
    explicit CKeelwinDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_KEELWIN_DIALOG };

    // The target from the command line; may be empty (then nothing runs).
    CString m_strTargetPath;
    // /check: the share set of the target folder is checked, not restored.
    bool m_bCheck = false;
    // The folders after /with: where the tool also looks for shares.
    std::vector<std::wstring> m_shareFolders;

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
    // Enter: ends the dialog, except while the share tool runs.
    afx_msg void OnOK();
    // Esc, the close button, Close in the system menu: while the share tool
    // runs, asks whether to stop it, and closes once it has stopped.
    afx_msg void OnCancel();
    afx_msg LRESULT OnRunnerAppendLog(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRunnerFinished(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
