#pragma once
// The application: one global object; its InitInstance is the program's
// whole life.
#include "framework/Application.h"

class CKeelwinApp : public CWinApp {
public:
    CKeelwinApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CKeelwinApp theApp;
