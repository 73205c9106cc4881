// The library's application object.
#pragma once
#include "mfc/winapp.h"

class COrvantisApp : public CWinApp {
  public:
    COrvantisApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override;
};

// Defined in LibraryStartup.cpp, whose order of definitions fixes when it is built.
extern COrvantisApp theApp;
