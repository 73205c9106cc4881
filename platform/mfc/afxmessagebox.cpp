#include "mfc/afxmessagebox.h"

#include <dlfcn.h>
#include <string>

#include "mfc/cstring.h"
#include "mfc/winapp.h"

namespace {
// The module's file name without folder, "lib" and extension, as MFC names an application
// without a title: liborvantis.so gives "orvantis".
CStringW ModuleTitle(const void* objectInModule) {
    Dl_info info{};
    if (!objectInModule || !dladdr(objectInModule, &info) || !info.dli_fname) return CStringW();
    std::string name = info.dli_fname;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.rfind("lib", 0) == 0) name = name.substr(3);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return CStringW::FromUtf8(name);
}
} // namespace

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT) {
    CWinApp* app = AfxGetApp();
    CStringW caption = app && app->m_pszAppName ? CStringW(app->m_pszAppName) : ModuleTitle(app);
    return MessageBoxW(nullptr, lpszText, caption.IsEmpty() ? nullptr : caption.c_str(), nType);
}
