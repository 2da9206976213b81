#pragma once
// The About box, opened from the progress dialog's system menu.
#include "framework/Dialog.h"
#include "res/resource.h"

class CAboutDlg : public CDialogEx {
public:
    CAboutDlg();

    enum { IDD = IDD_ABOUTBOX };

    DECLARE_MESSAGE_MAP()
};
