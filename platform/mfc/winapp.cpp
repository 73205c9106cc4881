/*
 * Keeps the process's current application pointer and reports the building and teardown of the
 * application and module objects to the lifecycle observer. The latest CWinApp built is the
 * current one. AfxDllFramework drives its virtual InitInstance and ExitInstance, and does nothing
 * when there is none.
 */
#include "mfc/winapp.h"

#include <atomic>

#include "lifecycle/lifecycle.h"

namespace {
std::atomic<CWinApp*> g_app{nullptr};
}

AfxModuleState::AfxModuleState() {
    Platform_NotifyLifecycle("AfxModuleState+");
}
AfxModuleState::~AfxModuleState() {
    Platform_NotifyLifecycle("AfxModuleState-");
}
CAtlBaseModule::CAtlBaseModule() {
    Platform_NotifyLifecycle("CAtlBaseModule+");
}
CAtlBaseModule::~CAtlBaseModule() {
    Platform_NotifyLifecycle("CAtlBaseModule-");
}
CAtlWinModule::CAtlWinModule() {
    Platform_NotifyLifecycle("CAtlWinModule+");
}
CAtlWinModule::~CAtlWinModule() {
    Platform_NotifyLifecycle("CAtlWinModule-");
}

CWinApp::CWinApp(const wchar_t* appName) : m_pszAppName(appName) {
    g_app.store(this);
    Platform_NotifyLifecycle("CWinApp+");
}
CWinApp::~CWinApp() {
    Platform_NotifyLifecycle("CWinApp-");
    // The exchange clears the pointer only if it still names this object, so a newer application
    // stays current. A failed exchange overwrites self.
    CWinApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}
BOOL CWinApp::InitInstance() {
    Platform_NotifyLifecycle("InitInstance");
    return TRUE;
}
int CWinApp::ExitInstance() {
    Platform_NotifyLifecycle("ExitInstance");
    return 0;
}

CWinApp* AfxGetApp() {
    return g_app.load();
}

AfxDllFramework::AfxDllFramework() {
    if (CWinApp* app = AfxGetApp()) app->InitInstance();
}
AfxDllFramework::~AfxDllFramework() {
    if (CWinApp* app = AfxGetApp()) app->ExitInstance();
}
