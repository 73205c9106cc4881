#include "dshow/thread.h"

CAMThread::CAMThread(HRESULT*) {}

CAMThread::~CAMThread() {
    Close();
}

BOOL CAMThread::Create() {
    CAutoLock lock(&m_AccessLock);
    if (ThreadExists()) return FALSE;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bRequest = false;
        m_bReplied = false;
    }
    m_thread = std::thread([this] { ThreadProc(); });
    return TRUE;
}

DWORD CAMThread::CallWorker(DWORD dwParam) {
    CAutoLock lock(&m_AccessLock);
    if (!ThreadExists()) return DWORD(E_FAIL);
    std::unique_lock<std::mutex> g(m_lock);
    m_dwParam = dwParam;
    m_bReplied = false;
    m_bRequest = true;
    m_cv.notify_all();
    m_cv.wait(g, [this] { return m_bReplied; });
    return m_dwReturnVal;
}

void CAMThread::Close() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

DWORD CAMThread::GetRequest() {
    std::unique_lock<std::mutex> g(m_lock);
    m_cv.wait(g, [this] { return m_bRequest; });
    return m_dwParam;
}

BOOL CAMThread::CheckRequest(DWORD* pParam) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_bRequest) return FALSE;
    if (pParam) *pParam = m_dwParam;
    return TRUE;
}

void CAMThread::Reply(DWORD dw) {
    std::lock_guard<std::mutex> g(m_lock);
    m_dwReturnVal = dw;
    m_bRequest = false;
    m_bReplied = true;
    m_cv.notify_all();
}
