#include "win32/shellfolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

#include "mfc/cstring.h"

#ifndef ORVANTIS_COMMON_DATA_DIR
#define ORVANTIS_COMMON_DATA_DIR "/usr/local/share"
#endif
#ifndef ORVANTIS_DATADIR_FROM_LIBDIR
#define ORVANTIS_DATADIR_FROM_LIBDIR "../share"
#endif

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : "";
}

bool IsDirectory(const std::string& path);

// The data folder of the package this library was installed with: the same way from the library's
// folder as from the installed lib folder to the installed data folder, so that a package
// installed under any prefix (or moved with its prefix) finds its own profiles. In a build tree,
// the share/ folder beside the library; else the data folder the build was configured for.
std::string InstalledDataFolder() {
    Dl_info info{};
    char real[PATH_MAX];
    if (dladdr(reinterpret_cast<void*>(&SHGetFolderPathW), &info) && info.dli_fname &&
        realpath(info.dli_fname, real)) {
        std::string lib(real);
        lib.erase(lib.rfind('/') + 1);
        const std::string data = lib + ORVANTIS_DATADIR_FROM_LIBDIR;
        if (IsDirectory(data + "/Torvel")) return data;
        // A build tree: the libraries lie beside the share/ folder the build fills.
        if (IsDirectory(lib + "share/Torvel")) return lib + "share";
    }
    return ORVANTIS_COMMON_DATA_DIR;
}

std::string FolderOf(int id) {
    if (id == CSIDL_APPDATA) {
        std::string xdg = Env("XDG_DATA_HOME");
        if (!xdg.empty()) return xdg;
        std::string home = Env("HOME");
        return home.empty() ? "" : home + "/.local/share";
    }
    std::string common = Env("ORVANTIS_COMMON_APPDATA");
    return common.empty() ? InstalledDataFolder() : common;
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
