// The message-pumping wait: it returns as soon as its handle is signalled, whether messages come
// or not, and meanwhile dispatches every message or only the painting ones.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "GenericDShow/CommonUtils/ProcessRunner.h"
#include "win32/events.h"
#include "win32/messages.h"
#include "win32/threads.h"

namespace {

// What the test window's procedure was given, in order.
std::mutex g_lock;
// Filled on the thread that runs the wait and guarded by g_lock. It is shared by all tests here,
// so each TestWindow starts by clearing it.
std::vector<UINT> g_seen;
// Kept apart from the list so that a sending thread can poll it without taking the lock.
std::atomic<size_t> g_dispatched{0};

LRESULT WINAPI Record(HWND, UINT message, WPARAM, LPARAM) {
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_seen.push_back(message);
    }
    // Counted only after the message is in the list, so whoever reads n here will find at least n
    // entries in g_seen.
    ++g_dispatched;
    return 0;
}

struct TestWindow {
    HWND hwnd;
    // The window is created first and the records cleared afterwards, so messages that arrive
    // during creation are not counted.
    TestWindow() : hwnd(CreateMessageWindowW(Record)) {
        std::lock_guard<std::mutex> g(g_lock);
        g_seen.clear();
        g_dispatched = 0;
    }
    ~TestWindow() { DestroyWindow(hwnd); }
    std::vector<UINT> Seen() {
        std::lock_guard<std::mutex> g(g_lock);
        return g_seen;
    }
};

// Spins without a time limit: if the wait under test stops dispatching, the test hangs here
// instead of failing.
void WaitUntilDispatched(size_t n) {
    while (g_dispatched.load() < n)
        std::this_thread::yield();
}

} // namespace

TEST(WaitWithMessageLoop, ASignalledHandleReturnsWithoutTouchingTheQueue) {
    // Manual reset and signalled from the start, so the event stays signalled for both waits in
    // the loop.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 0, 0));
    for (BOOL all : {TRUE, FALSE})
        EXPECT_EQ(Dsh::WaitWithMessageLoop(event, all), WAIT_OBJECT_0);
    // The posted message is still there after both waits, which shows that the handle is looked at
    // before the queue.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    CloseHandle(event);
}

TEST(WaitWithMessageLoop, ReturnsWhenAnotherThreadSignalsWithNoMessageComing) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread signaller([event] {
        Sleep(20); // most likely after the wait has begun; correct either way
        SetEvent(event);
    });
    EXPECT_EQ(Dsh::WaitWithMessageLoop(event, TRUE), WAIT_OBJECT_0);
    signaller.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT); // the auto-reset event was taken
    CloseHandle(event);
}

struct WaitDispatchCase {
    const char* name;
    BOOL all;
};
class WaitDispatch : public testing::TestWithParam<WaitDispatchCase> {};

TEST_P(WaitDispatch, MessagesArriveFromAnotherThreadUntilItSignals) {
    TestWindow window;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const bool all = GetParam().all;
    const int kRounds = 20;
    // Sender and wait run in lockstep. After round i = 0 the sender expects 2 dispatched messages
    // with the flag and 1 without; after the last round, 40 or 20.
    std::thread sender([&] {
        for (int i = 0; i < kRounds; ++i) {
            PostMessageW(window.hwnd, WM_USER, WPARAM(i), 0);
            PostMessageW(window.hwnd, WM_PAINT, 0, 0);
            // The painting message is handled either way; it comes after the other one.
            WaitUntilDispatched(all ? size_t(2 * (i + 1)) : size_t(i + 1));
        }
        // Set only after the last painting message was dispatched, so the wait cannot return with
        // messages of this test still queued.
        SetEvent(event);
    });
    EXPECT_EQ(Dsh::WaitWithMessageLoop(event, all), WAIT_OBJECT_0);
    sender.join();
    std::vector<UINT> expected;
    for (int i = 0; i < kRounds; ++i) {
        // Without the flag WM_USER never reaches the window. The empty queue checked below shows
        // that it was removed all the same, not left for later.
        if (all) expected.push_back(WM_USER);
        expected.push_back(WM_PAINT);
    }
    EXPECT_EQ(window.Seen(), expected);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // nothing left behind
    CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitDispatch,
                         testing::Values(WaitDispatchCase{"DispatchAll", TRUE},
                                         WaitDispatchCase{"PaintOnly", FALSE}),
                         [](const testing::TestParamInfo<WaitDispatchCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(WaitWithMessageLoop, AQuitMessageIsDroppedWithoutTheDispatchAllFlag) {
    TestWindow window;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD me = GetCurrentThreadId();
    MSG msg;
    // Peeking gives this thread a message queue before the sender posts to it; PostThreadMessageW
    // fails for a thread that has none.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    std::thread sender([&] {
        PostThreadMessageW(me, WM_QUIT, 0, 0);
        // Posted after the quit message. Its dispatch proves that the loop went on past WM_QUIT,
        // and only then is the event set.
        PostMessageW(window.hwnd, WM_PAINT, 0, 0);
        WaitUntilDispatched(1);
        SetEvent(event);
    });
    EXPECT_EQ(Dsh::WaitWithMessageLoop(event, FALSE), WAIT_OBJECT_0);
    sender.join();
    EXPECT_EQ(window.Seen(), std::vector<UINT>{WM_PAINT});
    // A quit message kept or posted again by the wait would show up here.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    CloseHandle(event);
}

namespace {
// Ends right after one look at its queue; a thread's handle becomes signalled when the thread
// ends, which is what the wait below relies on.
DWORD WINAPI Pump(LPVOID) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    return 0;
}
} // namespace

TEST(WaitWithMessageLoop, WaitsForAThreadToEndAndFailsOnAHandleThatIsNotOpen) {
    HANDLE thread = CreateThread(nullptr, 0, Pump, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Dsh::WaitWithMessageLoop(thread, TRUE), WAIT_OBJECT_0);
    CloseHandle(thread);
    // The value no longer names an open handle. The failure has to come back to the caller, as a
    // loop that only pumped on would never end.
    EXPECT_EQ(Dsh::WaitWithMessageLoop(thread, TRUE), WAIT_FAILED);
}
