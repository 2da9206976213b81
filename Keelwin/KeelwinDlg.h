#pragma once
// The progress dialog: the run's step in plain words, a progress bar, the
// times, what Cancel leaves behind, a Cancel button (Close once there is
// nothing to stop) and the tool's own lines in a log box that Details folds
// away; the tool runner fills them while the share tool works on the target
// path, and the taskbar button shows the bar too. It may be closed at any
// time; while the tool works, closing stops the tool first, when the user
// agrees.
#include "framework/CString.h"
#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "messages/operations.h"
#include "res/resource.h"
#include "TaskbarButton.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RunnerLink;

class CKeelwinDlg : public CDialogEx {
public:
    explicit CKeelwinDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_KEELWIN_DIALOG };

    // The target from the command line; may be empty (then nothing runs).
    CString m_strTargetPath;
    // /check or /repair: what is done to the share set of the target
    // folder; none when the target decides (a folder is restored, a file
    // protected).
    std::optional<messages::Operation> m_operation;
    // The folders after /with: where the tool also looks for shares.
    std::vector<std::wstring> m_shareFolders;
    // The places the user confirmed for a protection, one for each share
    // folder (full paths); empty for a protection beside the file.
    std::vector<std::wstring> m_places;
    // /restore-to: the restore asks where to write the file.
    bool m_bRestoreTo = false;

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
    std::unique_ptr<TaskbarButton> m_pTaskbar;
    // The dialog's height with the log box shown and with it folded away.
    int m_nHeightWithDetails = 0;
    int m_nHeightWithoutDetails = 0;
    bool m_bDetailsShown = true;

    BOOL OnInitDialog() override;
    void ShowDetails(bool show);

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnDestroy();
    // Enter: ends the dialog, except while the share tool runs.
    afx_msg void OnOK();
    // Cancel (Close), Esc, the close button, Close in the system menu: while
    // the share tool works, asks whether to stop it, and closes once it has
    // stopped.
    afx_msg void OnCancel();
    // Show details / Hide details.
    afx_msg void OnDetails();
    // Pause / Resume: the tool waits at its next block, or goes on.
    afx_msg void OnPause();
    afx_msg LRESULT OnRunnerCloseQuestion(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRunnerAppendLog(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRunnerFinished(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRunnerShowBar(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
