#include "win32/shellfolders.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <sys/stat.h>

#include "mfc/cstring.h"

#ifndef ORVANTIS_COMMON_DATA_DIR
#define ORVANTIS_COMMON_DATA_DIR "/usr/local/share"
#endif

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : "";
}

std::string FolderOf(int id) {
    if (id == CSIDL_APPDATA) {
        std::string xdg = Env("XDG_DATA_HOME");
        if (!xdg.empty()) return xdg;
        std::string home = Env("HOME");
        return home.empty() ? "" : home + "/.local/share";
    }
    std::string common = Env("ORVANTIS_COMMON_APPDATA");
    return common.empty() ? ORVANTIS_COMMON_DATA_DIR : common;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every missing level of the path, as the shell does for CSIDL_FLAG_CREATE.
bool MakeDirectories(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string level = path.substr(0, pos);
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(path);
}

} // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HTOKEN, DWORD, LPWSTR pszPath) {
    if (!pszPath) return E_INVALIDARG;
    pszPath[0] = 0;
    const int id = csidl & ~CSIDL_FLAG_MASK;
    if (id != CSIDL_APPDATA && id != CSIDL_COMMON_APPDATA) return E_INVALIDARG;
    std::string folder = FolderOf(id);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty()) return E_FAIL;
    if (!IsDirectory(folder) && (!(csidl & CSIDL_FLAG_CREATE) || !MakeDirectories(folder))) return E_FAIL;
    std::wstring w = CStringW::FromUtf8(folder).str();
    if (w.size() >= MAX_PATH) return E_INVALIDARG;
    std::wmemcpy(pszPath, w.c_str(), w.size() + 1);
    return S_OK;
}
