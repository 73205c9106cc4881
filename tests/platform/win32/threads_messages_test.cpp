// Threads, duplicated handles and the per-thread message queues with their combined wait.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win32/events.h"
#include "win32/files.h"
#include "win32/messages.h"
#include "win32/threads.h"

namespace {
// The worker writes this while the test thread may be running, hence the atomic.
std::atomic<DWORD> g_workerId{0};
// The procedure stores its id and then stays alive until the event passed as param is set, so the
// test can observe a running thread. That event must stay open until the thread has ended.
DWORD WINAPI RecordId(LPVOID param) {
    g_workerId = GetCurrentThreadId();
    WaitForSingleObject(static_cast<HANDLE>(param), INFINITE);
    return 0;
}
} // namespace

TEST(Threads, TheHandleIsSignalledWhenTheProcedureReturnsAndIdsDiffer) {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    // The counter may already include threads of other tests, so only the difference of one is
    // checked.
    const DWORD before = GetCreatedThreadCount();
    HANDLE thread = CreateThread(nullptr, 0, RecordId, go, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetCreatedThreadCount(), before + 1);
    // A wait of zero time only asks for the state: the worker is still held by the event, so its
    // handle cannot be signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // The wait above has seen the thread end, so the stored id is certain to be there.
    EXPECT_EQ(g_workerId.load(), id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(CloseHandle(thread));
    CloseHandle(go);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(DuplicateHandle, BothHandlesReachOneEventAndCloseOnTheirOwn) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = nullptr;
    // Options are 0, so the source handle stays open and has to be closed separately.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), a, GetCurrentProcess(), &b, 0, FALSE, 0));
    EXPECT_NE(a, b);
    EXPECT_TRUE(CloseHandle(a));
    // Closing the first handle must not destroy the event while the second still refers to it.
    EXPECT_TRUE(SetEvent(b));
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(b));
    HANDLE c = nullptr;
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), b, GetCurrentProcess(), &c, 0, FALSE, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(MessageQueue, AThreadWithoutAQueueGetsNoMessagesAndOneThatPeekedDoes) {
    HANDLE peeked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE posted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> id{0};
    std::atomic<UINT> got{0};
    // The lambda captures locals by reference, which holds only because the thread is joined
    // before they go out of scope.
    std::thread worker([&] {
        id = GetCurrentThreadId();
        MSG msg;
        // The peek gives the thread its queue. The event is set only afterwards, so the test
        // cannot post before the queue exists.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        SetEvent(peeked);
        // GetMessageW returns 0 for WM_QUIT and ends the loop before the assignment, so got keeps
        // WM_USER + 5.
        while (GetMessageW(&msg, nullptr, 0, 0))
            got = msg.message;
        SetEvent(posted);
    });
    WaitForSingleObject(peeked, INFINITE);
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 5, 1, 2));
    EXPECT_TRUE(PostThreadMessageW(id, WM_QUIT, 0, 0));
    WaitForSingleObject(posted, INFINITE);
    worker.join();
    EXPECT_EQ(got.load(), WM_USER + 5);
    // The ended thread's queue went with it.
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
    CloseHandle(peeked);
    CloseHandle(posted);
}

TEST(MessageQueue, PeekFiltersByWindowAndRangeAndKeepsOrder) {
    // The window procedure returns the message number plus one, so the result of DispatchMessageW
    // shows whether it ran and for which message.
    HWND w = CreateMessageWindowW([](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return LRESULT(m) + 1; });
    ASSERT_NE(w, nullptr);
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 0, 0);
    PostMessageW(w, WM_PAINT, 0, 0);
    MSG msg;
    // The range picks out WM_PAINT although it was posted last; the two messages before it stay
    // queued in their order.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(DispatchMessageW(&msg), LRESULT(WM_PAINT) + 1);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1); // not taken
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(DispatchMessageW(&msg), 0); // a thread message has no window procedure
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
}

TEST(MsgWaitForMultipleObjects, AMessageAHandleOrTheTimeWhicheverComesFirst) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The position in the array decides the result: index 0 is never set, index 1 is the
    // auto-reset event, and a waiting message is reported as the handle count, 2.
    HANDLE both[] = {other, event};
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 10, QS_ALLINPUT), WAIT_TIMEOUT);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
    // The message has to be taken out, or the next wait could end on it with 2 instead of on the
    // event with 1.
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    std::thread setter([event] { SetEvent(event); });
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT); // auto-reset: taken by the wait
    // Waiting for all handles together with messages is refused at once, not treated as a wait for
    // any.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, TRUE, 0, QS_ALLINPUT), WAIT_FAILED);
    CloseHandle(other);
    // One closed handle makes the whole wait fail, although the other is still open.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    CloseHandle(event);
}
