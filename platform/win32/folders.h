// Win32 folder creation and removal and file attributes, on Linux paths.
#pragma once
#include "win32/events.h"
#include "win32/files.h"

// FALSE (ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED) when the folder cannot
// be made. The security attributes are ignored.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
// Removes an empty folder, or a symbolic link to a folder (the link, not the folder it points
// to). FALSE when it is not empty, missing or not a folder.
BOOL RemoveDirectoryW(LPCWSTR path);
// The attributes of what is at the path, a symbolic link reported as itself;
// INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributesW(LPCWSTR path);
