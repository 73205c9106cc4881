// A filter graph for tests of filters in a running graph, and a pool of samples for feeding
// input pins by hand.
//
//     TestGraph g;
//     g.Add(source, L"Source");
//     g.Add(filter, L"Filter");
//     ASSERT_EQ(g.Join(source, 0, filter, 0), S_OK);   // output 0 to input 0, directly
//     EXPECT_EQ(g.RunToCompletion(), EC_COMPLETE);
#pragma once
#include <cstdint>
#include <vector>

#include "dshow/streams.h"

struct TestGraph {
    TestGraph();
    HRESULT Add(IBaseFilter* filter, LPCWSTR name);
    // The n-th output pin of up to the n-th input pin of down, without intermediate filters.
    HRESULT Join(IBaseFilter* up, int out, IBaseFilter* down, int in);
    // Runs the graph and waits for EC_COMPLETE, EC_USERABORT or EC_ERRORABORT; 0 on time-out.
    LONG RunToCompletion(LONG timeoutMs = 60000);
    // Every queued event code, without waiting.
    std::vector<LONG> DrainEvents();

    CComPtr<IGraphBuilder> builder;
    CComQIPtr<IMediaControl> control;
    CComQIPtr<IMediaEventEx> events;
};

// A committed standard allocator whose samples a test fills and hands to an input pin itself.
class SamplePool {
  public:
    SamplePool(LONG count, LONG size);
    ~SamplePool();
    // A sample holding bytes (at most the pool's size), with the caller's one reference.
    CComPtr<IMediaSample> Sample(const std::vector<uint8_t>& bytes, bool syncPoint = false);
    // Samples given out and not yet back in the pool.
    LONG Outstanding() const;

  private:
    CComPtr<IMemAllocator> m_allocator;
};

// The number of samples of an allocator that are out of its pool.
LONG OutstandingSamples(IMemAllocator* allocator);
