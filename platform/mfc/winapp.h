// MFC's application object and the module states of a library built on MFC and ATL.
#pragma once
#include "win32/wintypes.h"

// The library's MFC module state, ATL's base module and ATL's window-module state: objects that a
// library defines before and after its application object. They hold nothing here; building and
// tearing them down is reported to the lifecycle observer.
struct AfxModuleState {
    AfxModuleState();
    ~AfxModuleState();
};
struct CAtlBaseModule {
    CAtlBaseModule();
    ~CAtlBaseModule();
};
struct CAtlWinModule {
    CAtlWinModule();
    ~CAtlWinModule();
};

class CWinApp {
  public:
    explicit CWinApp(const wchar_t* appName = nullptr);
    virtual ~CWinApp();
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    const wchar_t* m_pszAppName;
};

// The application object of the running module, or NULL.
CWinApp* AfxGetApp();

// The framework's start-up and shut-down of a library: the last static object of the library,
// so that its constructor runs after every other initialiser (ending with the application's
// InitInstance) and its destructor before every other terminator (the application's exit
// processing).
struct AfxDllFramework {
    AfxDllFramework();
    ~AfxDllFramework();
};
