// Win32 threads: CreateThread and the calling thread's id.
//
// A thread's handle waits like a manual-reset event that is set when the thread's procedure has
// returned; closing the handle does not end or detach anything the caller could see.
#pragma once
#include "win32/events.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpParameter);

// Starts lpStartAddress(lpParameter) on a new thread. The stack size, the security attributes and
// the creation flags are ignored. *lpThreadId (when given) gets the thread's id. NULL
// (ERROR_NOT_ENOUGH_MEMORY) when no thread can be started.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, size_t dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);

// A number of the calling thread, never 0, never given to another thread of the process.
DWORD GetCurrentThreadId();

// How many threads CreateThread has started in this process (for tests that a call started none).
DWORD GetCreatedThreadCount();
