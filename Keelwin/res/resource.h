// Resource ids of Tessaron.exe, shared by the resource script and the code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_KEELWIN_DIALOG 102
#define IDD_PLACES 103
#define IDR_MAINFRAME 128

#define IDC_STATUS_LINE 1002
#define IDC_PROGRESS_BAR 1003
#define IDC_LOG_BOX 1004
#define IDC_TIME_LINE 1005
#define IDC_HINT_LINE 1006
#define IDC_DETAILS 1007
#define IDC_PAUSE 1008

// The places window: its text, then each row's label, folder and Browse
// button. Row n's ids are its control's base plus n, n = 1 to 255 (the most
// share folders a set has), so that no two ranges meet. The template holds
// row 1; the others are made when the window opens.
#define IDC_PLACES_INTRO 1010
#define IDC_PLACE_LABEL_BASE 1100
#define IDC_PLACE_FOLDER_BASE 1400
#define IDC_PLACE_BROWSE_BASE 1700

// The system menu's About item. System commands of the application must lie
// below 0xF000 and keep the low four bits free for the system.
#define IDM_ABOUTBOX 0x0010
