// Win32 kernel events, the waits on them, handles and Sleep.
//
// An event is manual-reset (it stays set until ResetEvent) or auto-reset (a wait that sees it
// set lets one waiter through and clears it). Every CreateEventW or OpenEventW hands out a
// handle of its own; CloseHandle closes it, and the event goes with its last handle.
//
// Named events are shared by name within this process only: Linux has no session-wide named
// kernel objects, so two processes of one user never see each other's events. Within the
// process a name means what it means on Windows: creating an event whose name exists opens that
// event (its kind and state unchanged; GetLastError gives ERROR_ALREADY_EXISTS), and once the
// last handle of a name is closed the next create makes a fresh event. Names are compared
// exactly, case included, and carry no namespace prefix of their own.
#pragma once
#include "win32/wintypes.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu

#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// A new event, or with a name that exists, a new handle of that event. NULL only when memory
// runs out. Security attributes are ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName);
// A new handle of the named event; NULL (ERROR_FILE_NOT_FOUND) when no event has the name, or
// (ERROR_INVALID_PARAMETER) without a name. Access and inheritance are ignored.
HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);

// FALSE (ERROR_INVALID_HANDLE) for a handle that is not open.
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
BOOL CloseHandle(HANDLE hObject);

// A second handle of the same object into *lpTargetHandle (closed on its own with CloseHandle);
// the process handles, access and inheritance are ignored. FALSE (ERROR_INVALID_HANDLE) for a
// handle that is not open. Threads and processes of the platform wait through such a handle,
// which their own side sets when they end.
BOOL DuplicateHandle(HANDLE hSourceProcess, HANDLE hSourceHandle, HANDLE hTargetProcess,
                     HANDLE* lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);
HANDLE GetCurrentProcess();

// WAIT_OBJECT_0 when the event is or becomes set within dwMilliseconds (INFINITE: no limit; 0:
// a poll that never blocks), WAIT_TIMEOUT otherwise, WAIT_FAILED (ERROR_INVALID_HANDLE) for a
// handle that is not open.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// Suspends the calling thread; Sleep(0) gives up the rest of its time slice.
void Sleep(DWORD dwMilliseconds);
