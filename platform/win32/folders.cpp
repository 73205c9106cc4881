#include "win32/folders.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "mfc/cstring.h"

namespace {
DWORD errorOf(int err) {
    switch (err) {
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_ACCESS_DENIED;
    }
}
} // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path) return FALSE;
    if (mkdir(CStringW(path).ToUtf8().c_str(), 0777) != 0) {
        SetLastError(errorOf(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // A link to a folder goes as a link; what it points to stays.
    const std::string p = CStringW(path).ToUtf8();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? unlink(p.c_str()) != 0 : rmdir(p.c_str()) != 0) {
        SetLastError(errorOf(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    if (!path) return INVALID_FILE_ATTRIBUTES;
    const std::string p = CStringW(path).ToUtf8();
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) {
        SetLastError(errorOf(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        DWORD a = FILE_ATTRIBUTE_REPARSE_POINT;
        if (stat(p.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
        return a;
    }
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
