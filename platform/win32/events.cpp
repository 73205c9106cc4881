/*
 * Emulates Win32 events with a mutex, a flag and a condition variable each, reached through a
 * process-wide table of handle numbers and names. Calls look the handle up under the table's lock
 * and take a shared reference; setting, resetting and waiting then use the event's own lock, so a
 * long wait does not hold up the table. The number of open handles decides how long a name lives,
 * while the shared references decide how long the object does. CloseHandle also serves file
 * handles, which live in a table of their own.
 */
#include "win32/events.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>

#include "win32/fileio.h"
#include "win32/files.h"
#include "win32/hresult.h"
#include "win32/messages.h"

namespace {

struct Event {
    Event(bool manual, bool set) : manual(manual), set(set) {}
    // Guards set, and is the lock that waits on changed release while they sleep.
    std::mutex lock;
    std::condition_variable changed;
    const bool manual;
    bool set;
    // Under the table's lock.
    int handles = 0;
    std::wstring name;
};

// Open handles and the names of the events that have one. A handle is a number that is never
// given out twice, so a closed handle cannot reach a later event.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Event>> handles;
    std::map<std::wstring, std::shared_ptr<Event>> names;
    // Multiplied by 4 on use, so the handles run 4, 8, 12 and none is null.
    uintptr_t next = 1;

    // The caller holds lock, which Open does not take itself. Find does take it, so calling Find
    // with the lock held would deadlock.
    HANDLE Open(const std::shared_ptr<Event>& event) {
        uintptr_t h = next++ * 4;
        handles.emplace(h, event);
        ++event->handles;
        return reinterpret_cast<HANDLE>(h);
    }
    std::shared_ptr<Event> Find(HANDLE h) {
        std::lock_guard<std::mutex> g(lock);
        auto it = handles.find(reinterpret_cast<uintptr_t>(h));
        if (it == handles.end()) return nullptr;
        // A copy of the reference, so the event outlives a CloseHandle on another thread while
        // this caller still waits on it.
        return it->second;
    }
};

// Never destroyed: a thread that ends while the process exits still sets and closes its handle.
HandleTable& table() {
    static HandleTable* t = new HandleTable;
    return *t;
}

std::shared_ptr<Event> EventOf(HANDLE h) {
    auto event = table().Find(h);
    if (!event) SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

} // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    try {
        HandleTable& t = table();
        // Held from the lookup to the insertion, so two threads that create the same name at once
        // end up with one event.
        std::lock_guard<std::mutex> g(t.lock);
        if (lpName && *lpName) {
            auto it = t.names.find(lpName);
            if (it != t.names.end()) {
                HANDLE h = t.Open(it->second);
                SetLastError(ERROR_ALREADY_EXISTS);
                return h;
            }
        }
        auto event = std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE);
        if (lpName && *lpName) {
            event->name = lpName;
            t.names.emplace(event->name, event);
        }
        HANDLE h = t.Open(event);
        SetLastError(ERROR_SUCCESS);
        return h;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR lpName) {
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        HandleTable& t = table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.names.find(lpName);
        if (it == t.names.end()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        SetLastError(ERROR_SUCCESS);
        return t.Open(it->second);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL SetEvent(HANDLE hEvent) {
    auto event = EventOf(hEvent);
    if (!event) return FALSE;
    {
        // The flag changes under the lock that waiters hold while they test it; otherwise a waiter
        // could test it, miss the notification and then sleep on.
        std::lock_guard<std::mutex> g(event->lock);
        event->set = true;
        if (event->manual)
            event->changed.notify_all();
        else
            event->changed.notify_one();
    }
    // Threads waiting for handles and messages together look again.
    WakeMessageWaiters();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    auto event = EventOf(hEvent);
    if (!event) return FALSE;
    std::lock_guard<std::mutex> g(event->lock);
    event->set = false;
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject) {
    // Declared outside the locked block, so if this is the last reference the event is destroyed
    // after the table is unlocked.
    std::shared_ptr<Event> event;
    {
        HandleTable& t = table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.handles.find(reinterpret_cast<uintptr_t>(hObject));
        if (it == t.handles.end()) {
            // Tried with the event table still locked, so the order is event table first, then
            // file table. Code that holds the file table's lock must not call back into this
            // table.
            if (CloseFileHandle(hObject)) return TRUE;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        event = std::move(it->second);
        t.handles.erase(it);
        // The last handle takes the name with it; a waiter that still holds the event keeps
        // only the object.
        if (--event->handles == 0 && !event->name.empty()) t.names.erase(event->name);
    }
    return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE hSourceHandle, HANDLE, HANDLE* lpTargetHandle, DWORD, BOOL, DWORD) {
    if (!lpTargetHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        HandleTable& t = table();
        std::lock_guard<std::mutex> g(t.lock);
        // Lookup and opening share one lock, so the source handle cannot be closed between them.
        // The new handle counts like any other: a named event keeps its name until both are
        // closed.
        auto it = t.handles.find(reinterpret_cast<uintptr_t>(hSourceHandle));
        if (it == t.handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        *lpTargetHandle = t.Open(std::shared_ptr<Event>(it->second));
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

HANDLE GetCurrentProcess() {
    // The pseudo-handle that Windows uses as well. It is no multiple of 4, so it never matches an
    // entry in the event table.
    return reinterpret_cast<HANDLE>(intptr_t(-1));
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    auto event = EventOf(hHandle);
    if (!event) return WAIT_FAILED;
    std::unique_lock<std::mutex> g(event->lock);
    // Tested before the first sleep and after each wake, so an event already set returns at once,
    // even with a timeout of 0, and a spurious wake goes back to waiting.
    auto isSet = [&] { return event->set; };
    if (dwMilliseconds == INFINITE)
        event->changed.wait(g, isSet);
    else if (!event->changed.wait_for(g, std::chrono::milliseconds(dwMilliseconds), isSet))
        return WAIT_TIMEOUT;
    // Still under the lock, so one SetEvent lets one waiter through: the first to see the flag
    // clears it, and a second finds it false and waits on.
    if (!event->manual) event->set = false;
    return WAIT_OBJECT_0;
}

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
