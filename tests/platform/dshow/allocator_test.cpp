// Media samples and the memory allocator: properties, the blocking pool, decommit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dshow/streams.h"

namespace {

// Returns the allocator with its properties set but not committed; a test has to call Commit
// before GetBuffer gives anything.
CComPtr<IMemAllocator> makeAllocator(LONG count, LONG size, LONG align = 1, LONG prefix = 0) {
    CComPtr<IMemAllocator> a;
    EXPECT_EQ(CreateMemoryAllocator(&a), S_OK);
    ALLOCATOR_PROPERTIES want = {count, size, align, prefix}, got = {};
    EXPECT_EQ(a->SetProperties(&want, &got), S_OK);
    return a;
}

TEST(MemAllocator, PropertiesAreCheckedAndGranted) {
    CComPtr<IMemAllocator> a;
    ASSERT_EQ(CreateMemoryAllocator(&a), S_OK);
    ALLOCATOR_PROPERTIES got = {};
    // The cases run in order on one allocator. The last is the one that is granted, so the values
    // checked after the loop are its own. Alignments 0 and 3 are no powers of two, and four
    // buffers of 0x40000000 bytes make 4 GiB.
    struct Case {
        ALLOCATOR_PROPERTIES want;
        HRESULT hr;
    } cases[] = {
        {{1, 4096, 0, 0}, VFW_E_BADALIGN}, {{1, 4096, 3, 0}, VFW_E_BADALIGN},
        {{-1, 4096, 1, 0}, E_INVALIDARG},  {{4, 0x40000000, 1, 0}, E_OUTOFMEMORY},
        {{2, 1000, 16, 8}, S_OK},
    };
    for (Case& c : cases)
        EXPECT_EQ(a->SetProperties(&c.want, &got), c.hr);
    EXPECT_EQ(got.cBuffers, 2);
    EXPECT_EQ(got.cbBuffer, 1000);
    EXPECT_EQ(got.cbAlign, 16);
    EXPECT_EQ(got.cbPrefix, 8);

    CComPtr<IMediaSample> s;
    // Before Commit the call fails at once instead of waiting for a buffer.
    EXPECT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    ASSERT_EQ(a->Commit(), S_OK);
    ALLOCATOR_PROPERTIES again = {1, 10, 1, 0};
    EXPECT_EQ(a->SetProperties(&again, &got), VFW_E_ALREADY_COMMITTED);
    ASSERT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p - 8) % 16, 0u); // the prefix sits before the aligned block
    EXPECT_EQ(s->GetSize(), 1000);
    a->Decommit();
    // A decommit is not complete while a sample is out: the properties stay locked until the
    // release below brings it back.
    EXPECT_EQ(a->SetProperties(&again, &got), VFW_E_BUFFERS_OUTSTANDING);
    s.Release();
    EXPECT_EQ(a->SetProperties(&again, &got), S_OK);

    CComPtr<IMemAllocator> unsized;
    ASSERT_EQ(CreateMemoryAllocator(&unsized), S_OK);
    // Nobody has set a size, so there is nothing to allocate.
    EXPECT_EQ(unsized->Commit(), VFW_E_SIZENOTSET);
}

TEST(MemAllocator, SingleBufferBlocksUntilTheSampleComesBack) {
    CComPtr<IMemAllocator> a = makeAllocator(1, 64);
    ASSERT_EQ(a->Commit(), S_OK);
    // A plain pointer, because its address is compared with the second sample's after the release.
    IMediaSample* first = nullptr;
    ASSERT_EQ(a->GetBuffer(&first, nullptr, nullptr, 0), S_OK);
    CComPtr<IMediaSample> none;
    // With the pool empty, this flag gives an error at once where the plain call would block.
    EXPECT_EQ(a->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);

    std::atomic<bool> got{false};
    IMediaSample* second = nullptr;
    std::thread waiter([&] {
        EXPECT_EQ(a->GetBuffer(&second, nullptr, nullptr, 0), S_OK);
        got = true;
    });
    // Gives the waiter time to block. A thread that starts late leaves got false as well, so a
    // slow machine does not fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(got);
    // The only buffer returns to the pool, which is what lets the waiter's GetBuffer finish.
    first->Release();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(second, first); // the same buffer, back in use
    second->Release();
}

TEST(MemAllocator, DecommitWakesEveryWaiter) {
    CComPtr<IMemAllocator> a = makeAllocator(1, 64);
    ASSERT_EQ(a->Commit(), S_OK);
    IMediaSample* held = nullptr;
    ASSERT_EQ(a->GetBuffer(&held, nullptr, nullptr, 0), S_OK);
    std::vector<std::thread> waiters;
    std::atomic<int> refused{0};
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            CComPtr<IMediaSample> s;
            // A thread that reaches this call only after the decommit gets the same answer as one
            // woken by it, so the count is 3 however the threads are scheduled.
            if (a->GetBuffer(&s, nullptr, nullptr, 0) == VFW_E_NOT_COMMITTED) ++refused;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(a->Decommit(), S_OK);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(refused, 3);
    // A sample still out comes back to the pool; committing again reuses it.
    held->Release();
    ASSERT_EQ(a->Commit(), S_OK);
    CComPtr<IMediaSample> s;
    EXPECT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
}

TEST(MemAllocator, OutlivesItsOwnerWhileASampleIsOut) {
    IMediaSample* s = nullptr;
    {
        CComPtr<IMemAllocator> a = makeAllocator(2, 32);
        ASSERT_EQ(a->Commit(), S_OK);
        ASSERT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
        // The pool is decommitted and the test's only allocator reference goes with the block,
        // while one sample is still out. Its memory has to last until its own release.
        a->Decommit();
    }
    BYTE* p = nullptr;
    s->GetPointer(&p);
    // Index 31 is the last byte of the 32-byte buffer.
    p[31] = 1; // still the sample's memory
    s->Release();
}

TEST(MediaSample, TimesFlagsAndTypeAreClearedWhenItReturns) {
    // With a single buffer the second GetBuffer must hand out the same sample, so anything left
    // over from its first use would show.
    CComPtr<IMemAllocator> a = makeAllocator(1, 100);
    ASSERT_EQ(a->Commit(), S_OK);
    REFERENCE_TIME start = 10, stop = 20;
    CComPtr<IMediaSample> s;
    ASSERT_EQ(a->GetBuffer(&s, &start, &stop, 0), S_OK);
    REFERENCE_TIME t0 = 0, t1 = 0;
    EXPECT_EQ(s->GetTime(&t0, &t1), S_OK);
    EXPECT_EQ(t0, 10);
    EXPECT_EQ(t1, 20);
    // A fresh sample counts as full. The length may be set from 0 up to the buffer's 100 bytes,
    // and a refused value changes nothing that the later calls need.
    EXPECT_EQ(s->GetActualDataLength(), 100);
    EXPECT_EQ(s->SetActualDataLength(101), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(s->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
    ASSERT_EQ(s->SetActualDataLength(7), S_OK);
    s->SetSyncPoint(TRUE);
    s->SetDiscontinuity(TRUE);
    s->SetPreroll(TRUE);
    LONGLONG m0 = 1, m1 = 2;
    s->SetMediaTime(&m0, &m1);
    CMediaType mt(&MEDIATYPE_Audio);
    s->SetMediaType(&mt);
    AM_MEDIA_TYPE* got = nullptr;
    ASSERT_EQ(s->GetMediaType(&got), S_OK);
    EXPECT_EQ(got->majortype, MEDIATYPE_Audio);
    // GetMediaType gives the caller a copy to delete; the sample's own type is unaffected.
    DeleteMediaType(got);

    s.Release();
    ASSERT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(s->GetMediaTime(&m0, &m1), VFW_E_MEDIA_TIME_NOT_SET);
    EXPECT_EQ(s->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(s->IsDiscontinuity(), S_FALSE);
    EXPECT_EQ(s->IsPreroll(), S_FALSE);
    EXPECT_EQ(s->GetMediaType(&got), S_FALSE);
    // The pointer still holds the address deleted above, so this checks that the call itself
    // stores null when there is no type.
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(s->GetActualDataLength(), 100);

    // A start without a stop.
    s->SetTime(&start, nullptr);
    // This is a success code. The stop time is filled in as one unit after the start: 10 gives 11.
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(t1, 11);
    // A null start removes the times altogether.
    s->SetTime(nullptr, nullptr);
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);
}

} // namespace
