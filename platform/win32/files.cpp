/*
 * Provides folder searches, a few path queries, file deletion and the per-thread last error that
 * the other Win32 replacements set as well. A search handle is a pointer to a heap object holding
 * the open folder and the pattern: FindFirstFileW creates it and returns the first match,
 * FindNextFileW reads on, and FindClose must release it. Text crosses between wide strings and
 * UTF-8 on the way to and from the system calls. Two errno translations serve callers that need
 * Win32 codes or HRESULTs.
 */
#include "win32/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "mfc/cstring.h"

namespace {
// One for each thread, so a failure on one thread cannot overwrite the code another is about to
// read.
thread_local DWORD t_lastError = 0;

struct Search {
    // Null for the search of the root, which has no further entries.
    DIR* dir = nullptr;
    std::string folder;
    std::string pattern;
};

void fill(const std::string& folder, const std::string& name, WIN32_FIND_DATAW* data) {
    std::memset(data, 0, sizeof *data);
    struct stat st {};
    std::string full = folder.empty() ? name : folder + "/" + name;
    // If the entry has vanished since it was listed, attributes and size stay 0 and only the name
    // is filled in.
    if (lstat(full.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            struct stat target {};
            data->dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT;
            // stat follows the link, so a link to a folder carries both bits and a dangling one
            // only the reparse bit. Links report size 0.
            if (stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
                data->dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
        } else {
            data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
            data->nFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
            data->nFileSizeLow = DWORD(uint64_t(st.st_size));
        }
    }
    std::wstring w = CStringW::FromUtf8(name).str();
    // Leaves room for the terminator; longer names are cut.
    w = w.substr(0, MAX_PATH - 1);
    std::wmemcpy(data->cFileName, w.c_str(), w.size() + 1);
}

bool nextMatch(Search* s, WIN32_FIND_DATAW* data) {
    while (dirent* e = readdir(s->dir)) {
        // On Windows *.* also matches names without a dot, which fnmatch would refuse. The plain
        // comparison lets a[1].txt find the file of that very name, since fnmatch reads it as
        // a1.txt. Matches come in readdir's order, unsorted, and can include the . and .. entries.
        if (s->pattern == "*.*" || fnmatch(s->pattern.c_str(), e->d_name, 0) == 0 ||
            s->pattern == e->d_name) {
            fill(s->folder, e->d_name, data);
            return true;
        }
    }
    return false;
}

std::string utf8(LPCWSTR s) {
    return CStringW(s).ToUtf8();
}

DWORD copyOut(const std::wstring& w, LPWSTR buffer, DWORD size) {
    // Too small a buffer is left alone and the size needed comes back, terminator included. For
    // /tmp/ a size of 5 returns 6 and writes nothing, while a size of 6 copies the text and
    // returns 5.
    if (!buffer || size <= w.size()) return DWORD(w.size() + 1);
    std::wmemcpy(buffer, w.c_str(), w.size() + 1);
    return DWORD(w.size());
}
} // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    WIN32_FIND_DATAW scratch;
    if (!data) data = &scratch;
    std::memset(data, 0, sizeof *data);
    if (!pattern || !*pattern) {
        t_lastError = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    std::string path = utf8(pattern);
    // A trailing slash would leave an empty pattern: /a/b/ becomes /a/b, which looks for b in /a.
    // The root keeps its one slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    auto* s = new Search;
    // x* searches the current folder, /x* the root and /a/x* the folder /a.
    s->folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    s->pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    if (path == "/") { // the root has no entry in a parent folder
        delete s;
        fill("", "/", data);
        t_lastError = ERROR_SUCCESS;
        // Without an open folder FindNextFileW ends at once, yet the handle is valid and FindClose
        // must still free it.
        return new Search; // an empty search
    }
    s->dir = opendir(s->folder.c_str());
    // A folder that cannot be opened and one without a match give the same error. Nothing is left
    // for the caller to close then.
    if (!s->dir || !nextMatch(s, data)) {
        if (s->dir) closedir(s->dir);
        delete s;
        std::memset(data, 0, sizeof *data);
        t_lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    return s;
}

BOOL FindNextFileW(HANDLE h, WIN32_FIND_DATAW* data) {
    auto* s = static_cast<Search*>(h);
    if (!s || h == INVALID_HANDLE_VALUE || !s->dir || !data) return FALSE;
    return nextMatch(s, data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE) return FALSE;
    auto* s = static_cast<Search*>(h);
    if (s->dir) closedir(s->dir);
    delete s;
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    if (module || !buffer || size == 0) return 0;
    char path[PATH_MAX + 1];
    // readlink adds no terminator, so the array has one byte more than it may fill.
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) return 0;
    path[n] = 0;
    std::wstring w = CStringW::FromUtf8(path).str();
    // A path that does not fit is cut to size - 1 characters, so the result is terminated in any
    // case.
    DWORD copied = DWORD(std::min<size_t>(w.size(), size - 1));
    std::wmemcpy(buffer, w.c_str(), copied);
    buffer[copied] = 0;
    return copied;
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
    const char* env = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so dir is not empty when back() reads its last character.
    std::string dir = env && *env ? env : "/tmp";
    if (dir.back() != '/') dir.push_back('/');
    return copyOut(CStringW::FromUtf8(dir).str(), buffer, size);
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path) return FALSE;
    if (unlink(utf8(path).c_str()) != 0) {
        t_lastError = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return FALSE;
    }
    return TRUE;
}

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD code) {
    t_lastError = code;
}

HRESULT HresultFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENOSPC:
    case EDQUOT:
        return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    case ENOMEM:
        return E_OUTOFMEMORY;
    case EEXIST:
        return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    case EMFILE:
    case ENFILE:
        return HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES);
    case ETXTBSY:
    case EBUSY:
        return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
    case EFBIG:
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    case ENOTEMPTY:
        return HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY);
    case EBADF:
        return E_HANDLE;
    case EPIPE:
        return HRESULT_FROM_WIN32(ERROR_BROKEN_PIPE);
    // Unlisted errors count as a write fault here, whereas Win32ErrorOf in fileio.cpp turns them
    // into access denied.
    default:
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
}
