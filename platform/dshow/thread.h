// CAMThread: a worker thread that its owner drives with commands. The owner's CallWorker posts a
// command and waits for the worker's Reply; the worker takes commands with GetRequest (waiting)
// or looks for one with CheckRequest (not waiting) between pieces of work. A command stays
// pending until the worker replies to it.
#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dshow/critsec.h"
#include "win32/hresult.h"

class CAMThread {
  public:
    explicit CAMThread(HRESULT* phr = nullptr);
    virtual ~CAMThread();
    CAMThread(const CAMThread&) = delete;
    CAMThread& operator=(const CAMThread&) = delete;

    // Starts the thread running ThreadProc; FALSE when one is already running.
    BOOL Create();
    // Posts a command and waits for the worker's reply, which it returns; E_FAIL without a thread.
    DWORD CallWorker(DWORD dwParam);
    // Waits for the thread to end.
    void Close();
    BOOL ThreadExists() const { return m_thread.joinable(); }

    // On the worker: waits for a command.
    DWORD GetRequest();
    // On the worker: TRUE (and the command) when one is pending.
    BOOL CheckRequest(DWORD* pParam);
    // On the worker: answers the pending command.
    void Reply(DWORD dw);

    // Serialises the callers of CallWorker.
    CCritSec m_AccessLock;
    // For the worker's own use.
    CCritSec m_WorkerLock;

  protected:
    // The thread's body; its result is discarded.
    virtual DWORD ThreadProc() = 0;

  private:
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_bRequest = false;
    bool m_bReplied = false;
    DWORD m_dwParam = 0;
    DWORD m_dwReturnVal = 0;
};
