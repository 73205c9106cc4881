// Locks and events of the base classes: the re-entrant critical section, its scoped holder and
// a Win32-style event.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "win32/wintypes.h"

// A re-entrant lock: the thread that holds it may take it again (and releases it as often).
class CCritSec {
  public:
    CCritSec() = default;
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

  private:
    std::recursive_mutex m_mutex;
};

// Holds a critical section for its scope.
class CAutoLock {
  public:
    explicit CAutoLock(CCritSec* plock) : m_pLock(plock) { m_pLock->Lock(); }
    ~CAutoLock() { m_pLock->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

  private:
    CCritSec* m_pLock;
};

// An event: manual-reset events stay set until Reset; auto-reset events let one waiter through.
class CAMEvent {
  public:
    explicit CAMEvent(BOOL fManualReset = FALSE) : m_bManual(fManualReset) {}
    CAMEvent(const CAMEvent&) = delete;
    CAMEvent& operator=(const CAMEvent&) = delete;

    void Set() {
        std::lock_guard<std::mutex> g(m_lock);
        m_bSet = true;
        if (m_bManual)
            m_cv.notify_all();
        else
            m_cv.notify_one();
    }
    void Reset() {
        std::lock_guard<std::mutex> g(m_lock);
        m_bSet = false;
    }
    // TRUE when the event was (or became) set within dwTimeout milliseconds (INFINITE: no limit).
    BOOL Wait(DWORD dwTimeout = INFINITE) {
        std::unique_lock<std::mutex> g(m_lock);
        auto ready = [this] { return m_bSet; };
        if (dwTimeout == INFINITE)
            m_cv.wait(g, ready);
        else if (!m_cv.wait_for(g, std::chrono::milliseconds(dwTimeout), ready))
            return FALSE;
        if (!m_bManual) m_bSet = false;
        return TRUE;
    }
    BOOL Check() { return Wait(0); }

  private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_bSet = false;
    const bool m_bManual;
};
