// Win32 file search, module path and temporary folder, mapped onto Linux paths.
#pragma once
#include "win32/hresult.h"

#define FILE_ATTRIBUTE_READONLY 0x1
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL 0x80
// A symbolic link (with FILE_ATTRIBUTE_DIRECTORY when it points to a folder).
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW;

// Searches the folder of the pattern for the first name that matches its last component
// (* and ? as wildcards, matching names that start with a dot too; "*.*" matches every name, as
// on Windows). INVALID_HANDLE_VALUE when nothing matches; close with FindClose. A symbolic link
// is reported as itself (FILE_ATTRIBUTE_REPARSE_POINT), never as what it points to.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);

// The executable's full path for a NULL module (/proc/self/exe), cut to size characters with a
// NUL; returns the characters copied, 0 on failure.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// $TMPDIR, else /tmp/, always with its trailing separator; returns the length, or the size
// needed (with the NUL) when the buffer is too small.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);

BOOL DeleteFileW(LPCWSTR path);

// The HRESULT of the Win32 error that matches an errno value (a missing path, no access, a full
// disk, no memory, a file that exists, too many open files, a busy file...); a write fault for
// anything else.
HRESULT HresultFromErrno(int err);

DWORD GetLastError();
void SetLastError(DWORD code);
