#include "win32/messages.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "win32/events.h"
#include "win32/files.h"
#include "win32/threads.h"

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<MSG> messages;
    bool waiting = false; // in MsgWaitForMultipleObjects
    bool poked = false;   // a handle may have been signalled since the wait looked
};

struct Window {
    WNDPROC proc;
    DWORD thread;
};

struct Registry {
    std::mutex lock;
    std::map<DWORD, std::shared_ptr<Queue>> queues;
    std::map<HWND, Window> windows;
};
// Never destroyed: threads that end after the process's static objects still drop their queue.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// The calling thread's queue, made on first use and dropped when the thread ends.
struct QueueOwner {
    std::shared_ptr<Queue> queue;
    DWORD thread = 0;
    ~QueueOwner() {
        if (!queue) return;
        std::lock_guard<std::mutex> g(registry().lock);
        registry().queues.erase(thread);
    }
};
thread_local QueueOwner t_queue;

Queue& myQueue() {
    if (!t_queue.queue) {
        auto q = std::make_shared<Queue>();
        t_queue.thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> g(registry().lock);
        registry().queues[t_queue.thread] = q;
        t_queue.queue = q;
    }
    return *t_queue.queue;
}

std::shared_ptr<Queue> queueOf(DWORD thread) {
    std::lock_guard<std::mutex> g(registry().lock);
    auto it = registry().queues.find(thread);
    return it == registry().queues.end() ? nullptr : it->second;
}

DWORD tickCount() {
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

BOOL post(const std::shared_ptr<Queue>& q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{hwnd, message, wParam, lParam, tickCount(), {0, 0}};
    std::lock_guard<std::mutex> g(q->lock);
    q->messages.push_back(m);
    q->changed.notify_all();
    return TRUE;
}

bool matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd && m.hwnd != hwnd) return false;
    if ((lo || hi) && (m.message < lo || m.message > hi)) return false;
    return true;
}

// Takes (or copies) the first matching message; the queue's lock is held.
bool take(Queue& q, LPMSG out, HWND hwnd, UINT lo, UINT hi, bool remove) {
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (!matches(*it, hwnd, lo, hi)) continue;
        if (out) *out = *it;
        if (remove) q.messages.erase(it);
        return true;
    }
    return false;
}

} // namespace

HWND CreateMessageWindowW(WNDPROC proc) {
    if (!proc) return nullptr;
    myQueue();
    auto* token = new char; // a unique address for the handle
    HWND hwnd = token;
    std::lock_guard<std::mutex> g(registry().lock);
    registry().windows[hwnd] = Window{proc, GetCurrentThreadId()};
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    std::lock_guard<std::mutex> g(registry().lock);
    auto it = registry().windows.find(hwnd);
    if (it == registry().windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    registry().windows.erase(it);
    delete static_cast<char*>(hwnd);
    return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    DWORD thread;
    {
        std::lock_guard<std::mutex> g(registry().lock);
        auto it = registry().windows.find(hwnd);
        if (it == registry().windows.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = it->second.thread;
    }
    auto q = queueOf(thread);
    if (!q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return post(q, hwnd, message, wParam, lParam);
}

BOOL PostThreadMessageW(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam) {
    auto q = queueOf(idThread);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return post(q, nullptr, message, wParam, lParam);
}

void PostQuitMessage(int nExitCode) {
    myQueue();
    post(t_queue.queue, nullptr, WM_QUIT, WPARAM(nExitCode), 0);
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hwnd, UINT lo, UINT hi, UINT wRemoveMsg) {
    Queue& q = myQueue();
    std::lock_guard<std::mutex> g(q.lock);
    return take(q, lpMsg, hwnd, lo, hi, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG lpMsg, HWND hwnd, UINT lo, UINT hi) {
    if (!lpMsg) return -1;
    Queue& q = myQueue();
    std::unique_lock<std::mutex> g(q.lock);
    q.changed.wait(g, [&] { return take(q, lpMsg, hwnd, lo, hi, true); });
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg || !lpMsg->hwnd) return 0;
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> g(registry().lock);
        auto it = registry().windows.find(lpMsg->hwnd);
        if (it == registry().windows.end()) return 0;
        proc = it->second.proc;
    }
    return proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                DWORD) {
    if (bWaitAll || (nCount && !pHandles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    Queue& q = myQueue();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    for (;;) {
        {
            // Marked as waiting before the handles are looked at, so that a signal in between
            // pokes the queue instead of being missed.
            std::lock_guard<std::mutex> g(q.lock);
            q.waiting = true;
            q.poked = false;
        }
        for (DWORD i = 0; i < nCount; ++i) {
            DWORD r = WaitForSingleObject(pHandles[i], 0);
            if (r == WAIT_TIMEOUT) continue;
            std::lock_guard<std::mutex> g(q.lock);
            q.waiting = false;
            return r == WAIT_OBJECT_0 ? WAIT_OBJECT_0 + i : r;
        }
        std::unique_lock<std::mutex> g(q.lock);
        auto woken = [&] { return q.poked || !q.messages.empty(); };
        bool any;
        if (dwMilliseconds == INFINITE) {
            q.changed.wait(g, woken);
            any = true;
        } else {
            any = q.changed.wait_until(g, deadline, woken);
        }
        if (any && q.poked && q.messages.empty()) continue; // look at the handles again
        q.waiting = false;
        if (!q.messages.empty()) return WAIT_OBJECT_0 + nCount;
        if (!any) {
            // Time is up; a last look so that a handle signalled at the deadline still counts.
            g.unlock();
            for (DWORD i = 0; i < nCount; ++i)
                if (WaitForSingleObject(pHandles[i], 0) == WAIT_OBJECT_0) return WAIT_OBJECT_0 + i;
            return WAIT_TIMEOUT;
        }
    }
}

void WakeMessageWaiters() {
    std::lock_guard<std::mutex> g(registry().lock);
    for (auto& [thread, q] : registry().queues) {
        std::lock_guard<std::mutex> gq(q->lock);
        if (!q->waiting) continue;
        q->poked = true;
        q->changed.notify_all();
    }
}
