// Resource ids of Tessaron.exe, shared by the resource script and the code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_KEELWIN_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_STATUS_LINE 1002
#define IDC_PROGRESS_BAR 1003
#define IDC_LOG_BOX 1004
#define IDC_TIME_LINE 1005
#define IDC_HINT_LINE 1006
#define IDC_DETAILS 1007

// The system menu's About item. System commands of the application must lie
// below 0xF000 and keep the low four bits free for the system.
#define IDM_ABOUTBOX 0x0010
