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

// The places window: its text, and each row's folder and Browse button.
#define IDC_PLACES_INTRO 1010
#define IDC_PLACE1 1011
#define IDC_PLACE2 1012
#define IDC_PLACE3 1013
#define IDC_BROWSE1 1021
#define IDC_BROWSE2 1022
#define IDC_BROWSE3 1023

// The system menu's About item. System commands of the application must lie
// below 0xF000 and keep the low four bits free for the system.
#define IDM_ABOUTBOX 0x0010
