// Kernel events: kinds, time-outs, sharing by name and the life of a name.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "win32/events.h"
#include "win32/files.h"
#include "win32/hresult.h"

namespace {
// Creates, opens, sets, waits for and closes events, with and without a name, and checks both the
// results and the last error. The named tests share this one name, so each has to close all its
// handles before it ends, or the next would open a leftover event instead of making a new one.
// Waits with a time-out of 0 are used to read the state without blocking.
const wchar_t kName[] = L"{orvantis-events-test-7A51}";

// Closes its handle when the scope ends, also when an ASSERT returns early, so that no name
// outlives its test. It must not be copied, since both copies would close the same handle.
struct Handle {
    explicit Handle(HANDLE h) : h(h) {}
    ~Handle() {
        if (h) CloseHandle(h);
    }
    HANDLE h;
};
} // namespace

TEST(Events, ManualResetStaysSetUntilReset) {
    Handle e(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(e.h));
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    // The second wait shows that the first did not use up the signal.
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(e.h));
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_TIMEOUT);
}

TEST(Events, AutoResetLetsOneWaitThrough) {
    // Created as auto reset and already set: the first wait succeeds and clears it, so the second
    // times out.
    Handle e(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_TIMEOUT);
}

TEST(Events, TimedWaitTimesOutThenWakesOnSet) {
    Handle e(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(e.h, 30), WAIT_TIMEOUT);
    // Just a lower bound is checked, since a busy machine may return later.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));

    // The pause lets the main thread reach its wait first. If the set comes earlier, the
    // manual-reset event stays set and the wait still returns, so the outcome does not hang on
    // timing.
    std::thread setter([&] {
        Sleep(20);
        SetEvent(e.h);
    });
    EXPECT_EQ(WaitForSingleObject(e.h, INFINITE), WAIT_OBJECT_0);
    setter.join();
}

TEST(Events, TwoHandlesOfOneNameSeeOneEvent) {
    Handle a(CreateEventW(nullptr, TRUE, FALSE, kName));
    ASSERT_NE(a.h, nullptr);
    // Both a new and an existing event give a valid handle; the last error tells them apart and
    // has to be read before another call changes it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // A second create opens the event as it is: neither kind nor state change.
    Handle b(CreateEventW(nullptr, FALSE, TRUE, kName));
    ASSERT_NE(b.h, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_NE(a.h, b.h);
    // The second create asked for a set event, so this time-out shows that its initial state was
    // ignored.
    EXPECT_EQ(WaitForSingleObject(b.h, 0), WAIT_TIMEOUT);

    Handle c(OpenEventW(SYNCHRONIZE, FALSE, kName));
    ASSERT_NE(c.h, nullptr);
    EXPECT_TRUE(SetEvent(b.h));
    EXPECT_EQ(WaitForSingleObject(a.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(c.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a.h, 0), WAIT_OBJECT_0); // still manual reset
    EXPECT_TRUE(ResetEvent(c.h));
    EXPECT_EQ(WaitForSingleObject(b.h, 0), WAIT_TIMEOUT);
}

TEST(Events, NamesAreExactAndDistinct) {
    Handle a(CreateEventW(nullptr, TRUE, FALSE, kName));
    // Differs from kName in case alone, so setting one must leave the other unset.
    Handle upper(CreateEventW(nullptr, TRUE, FALSE, L"{ORVANTIS-EVENTS-TEST-7A51}"));
    SetEvent(a.h);
    EXPECT_EQ(WaitForSingleObject(upper.h, 0), WAIT_TIMEOUT);
}

TEST(Events, LastCloseEndsTheNamedEvent) {
    // Raw handles, because the test closes them by hand at chosen points.
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, kName);
    HANDLE b = OpenEventW(EVENT_ALL_ACCESS, FALSE, kName);
    SetEvent(a);
    EXPECT_TRUE(CloseHandle(a));
    // One handle still open: the name still reaches the set event.
    Handle c(CreateEventW(nullptr, TRUE, FALSE, kName));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(c.h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(b));
    CloseHandle(c.h);
    // Cleared so that the wrapper does not close the handle a second time.
    c.h = nullptr;

    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, kName), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The old event was set when its last handle closed; an unset one under the same name proves
    // that this is a new event.
    Handle fresh(CreateEventW(nullptr, TRUE, FALSE, kName));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh.h, 0), WAIT_TIMEOUT);
}

TEST(Events, HandlesThatAreNotOpenFailWithoutEffect) {
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    for (HANDLE h : {HANDLE(nullptr), closed}) {
        // Resets the last error, so that the code checked below comes from this round's SetEvent
        // and not from the round before.
        SetLastError(0);
        EXPECT_FALSE(SetEvent(h));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ResetEvent(h));
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_FALSE(CloseHandle(h));
    }
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(Events, ManySettersAndWaitersAgree) {
    Handle e(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(e.h, 5000) == WAIT_OBJECT_0) ++through;
        });
    for (int i = 0; i < 4; ++i) {
        // Paces the setter: a set is made once i waiters are through, and the next one waits until
        // the count has moved on. Two sets in a row on an auto-reset event that is still set would
        // merge into one signal and leave a waiter to time out.
        while (through.load() != i)
            std::this_thread::yield();
        SetEvent(e.h);
        while (through.load() == i)
            std::this_thread::yield();
    }
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(through.load(), 4);
}
