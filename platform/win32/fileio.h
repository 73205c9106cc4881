// Win32 file handles, attributes, folders and copies, over the POSIX file calls.
//
// A file handle from CreateFileW is closed with CloseHandle, as an event's is.
#pragma once
#include "win32/events.h"
#include "win32/files.h"
#include "win32/folders.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// Opens (or, by the disposition, creates) a file; INVALID_HANDLE_VALUE with the error in
// GetLastError when it cannot. Sharing, security, flags and template are not looked at. The
// opening never waits: a FIFO opens for reading at once (GetFileType tells it), and for writing
// only when it has a reader.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurity, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE hTemplateFile);
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u
// What the handle reaches: FILE_TYPE_DISK for a regular file only, FILE_TYPE_PIPE for a FIFO or a
// socket, FILE_TYPE_CHAR for a device; FILE_TYPE_UNKNOWN (ERROR_INVALID_HANDLE) for no handle.
DWORD GetFileType(HANDLE hFile);
// The low 32 bits of the size, the high ones through lpFileSizeHigh; INVALID_FILE_SIZE on failure
// (and, when the high part is wanted, also for a size whose low part happens to be all ones,
// with GetLastError then ERROR_SUCCESS).
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
// Reads up to nNumberOfBytesToRead bytes; TRUE with fewer (0 at the end of the file) as well.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPVOID lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPVOID lpOverlapped);

// Copies the file's bytes to a new file of that name (written aside and renamed into place, so a
// reader never sees half a copy); with bFailIfExists, FALSE (ERROR_FILE_EXISTS) when the
// target exists.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);

// For CloseHandle: TRUE when the handle was an open file handle, which it closes.
BOOL CloseFileHandle(HANDLE hObject);
