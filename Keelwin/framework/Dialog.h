#pragma once
// Modal dialogs from dialog templates. DoModal creates the dialog from its
// template in the program's resources and runs the system's modal loop until
// EndDialog; the messages of the dialog go through the message maps of the
// dialog object, and whatever no map handles gets the system's default
// dialog processing.
#include "framework/Window.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog; returns the value given to EndDialog, or -1 when the
    // dialog could not be created. Without a parent window, the
    // application's main window (when it is a window already) owns the
    // dialog.
    INT_PTR DoModal();

    // Called on WM_INITDIALOG; TRUE lets the system give the focus to the
    // first tab-stop control.
    virtual BOOL OnInitDialog();

    void EndDialog(int nResult);

    // End the dialog with IDOK or IDCANCEL.
    void OnOK();
    void OnCancel();

    // A command goes to this dialog's maps first. Enter and Esc (also the
    // close button and Close in the system menu) that no map takes end the
    // dialog through OnOK and OnCancel; any other command that no map takes
    // goes to the application.
    BOOL OnCmdMsg(UINT commandId) override;

    // Also: a dialog that was the application's main window no longer is.
    void PostNcDestroy() override;

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The extended dialog. Its extras (background colours and images) are not
// used here, so it behaves as CDialog.
class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;
};
