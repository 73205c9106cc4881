/*
 * Runs each thread procedure on a detached std::thread and lets a manual-reset event serve as the
 * thread's handle. CreateThread makes the event and duplicates its handle, so that creator and
 * thread each close their own. Ids come from one atomic counter, whichever way a thread was
 * started.
 */
#include "win32/threads.h"

#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "win32/files.h"

namespace {
std::atomic<DWORD> g_nextThreadId{1};
std::atomic<DWORD> g_created{0};
thread_local DWORD t_threadId = 0;
} // namespace

DWORD GetCurrentThreadId() {
    // A thread that CreateThread did not start takes its number at its first call; 0 marks "none
    // yet".
    if (!t_threadId) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

DWORD GetCreatedThreadCount() {
    return g_created.load();
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD, LPDWORD lpThreadId) {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!handle) return nullptr;
    // The thread's own handle, which it sets when its procedure returns, whenever the caller
    // closes the one it was given.
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE, 0)) {
        CloseHandle(handle);
        return nullptr;
    }
    // Taken before the start, so that the new thread and *lpThreadId get the same number.
    const DWORD id = g_nextThreadId.fetch_add(1);
    try {
        std::thread([=] {
            t_threadId = id;
            lpStartAddress(lpParameter);
            SetEvent(own);
            CloseHandle(own);
        }).detach();
    } catch (const std::system_error&) {
        CloseHandle(own);
        CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    g_created.fetch_add(1);
    if (lpThreadId) *lpThreadId = id;
    return handle;
}
