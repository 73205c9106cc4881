/*
 * Wraps the set-up that filter tests share: making a graph, joining pins, running it and
 * collecting its events, and handing out filled samples from a committed allocator.
 */
#include "support/graph_helpers.h"

#include <algorithm>
#include <cstring>

#include "support/test_filters.h"

TestGraph::TestGraph() {
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&builder));
    // Assigning to a CComQIPtr queries for its interface, so all three pointers refer to one
    // graph.
    control = builder;
    events = builder;
}

HRESULT TestGraph::Add(IBaseFilter* filter, LPCWSTR name) {
    return builder->AddFilter(filter, name);
}

HRESULT TestGraph::Join(IBaseFilter* up, int out, IBaseFilter* down, int in) {
    return builder->ConnectDirect(PinOf(up, PINDIR_OUTPUT, out), PinOf(down, PINDIR_INPUT, in), nullptr);
}

LONG TestGraph::RunToCompletion(LONG timeoutMs) {
    if (FAILED(control->Run())) return 0;
    LONG code = 0;
    // Anything but S_OK, such as a time-out, is reported as 0; the graph is stopped either way.
    if (events->WaitForCompletion(timeoutMs, &code) != S_OK) code = 0;
    control->Stop();
    return code;
}

std::vector<LONG> TestGraph::DrainEvents() {
    std::vector<LONG> codes;
    LONG code;
    LONG_PTR p1, p2;
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        codes.push_back(code);
        // Event parameters can own strings or references, which this call frees.
        events->FreeEventParams(code, p1, p2);
    }
    return codes;
}

SamplePool::SamplePool(LONG count, LONG size) {
    CreateMemoryAllocator(&m_allocator);
    ALLOCATOR_PROPERTIES want = {count, size, 1, 0}, actual = {};
    m_allocator->SetProperties(&want, &actual);
    // GetBuffer fails until the allocator is committed.
    m_allocator->Commit();
}

SamplePool::~SamplePool() {
    m_allocator->Decommit();
}

CComPtr<IMediaSample> SamplePool::Sample(const std::vector<uint8_t>& bytes, bool syncPoint) {
    IMediaSample* raw = nullptr;
    // With every sample out, this returns null at once instead of blocking the test.
    if (FAILED(m_allocator->GetBuffer(&raw, nullptr, nullptr, AM_GBF_NOWAIT)) || !raw) return nullptr;
    CComPtr<IMediaSample> sample;
    // Attach takes over the reference GetBuffer gave, without adding another.
    sample.Attach(raw);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const size_t n = std::min(bytes.size(), size_t(sample->GetSize()));
    if (n) std::memcpy(data, bytes.data(), n);
    sample->SetActualDataLength(LONG(n));
    sample->SetSyncPoint(syncPoint ? TRUE : FALSE);
    return sample;
}

LONG SamplePool::Outstanding() const {
    return OutstandingSamples(m_allocator);
}

LONG OutstandingSamples(IMemAllocator* allocator) {
    // Only allocators built on CBaseAllocator can be counted; others give -1.
    auto* base = dynamic_cast<CBaseAllocator*>(allocator);
    return base ? base->OutstandingSamples() : -1;
}
