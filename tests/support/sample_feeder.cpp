/*
 * Wraps a committed CMemAllocator whose buffers Make fills with a test's bytes, and builds
 * length-prefixed record runs. The allocator lives by the reference in m_alloc; m_pAllocator is a
 * plain pointer to the same object, kept for its count of outstanding samples.
 */
#include "support/sample_feeder.h"

#include <cstring>

SampleFeeder::SampleFeeder(LONG size, LONG count) {
    HRESULT hr = S_OK;
    m_pAllocator = new CMemAllocator(L"SampleFeeder", nullptr, &hr);
    m_pAllocator->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&m_alloc));
    ALLOCATOR_PROPERTIES want = {count, size, 1, 0}, actual = {};
    // The buffer count and size must be set before Commit allocates them.
    m_alloc->SetProperties(&want, &actual);
    m_alloc->Commit();
}

SampleFeeder::~SampleFeeder() {
    m_alloc->Decommit();
}

CComPtr<IMediaSample> SampleFeeder::Make(const std::vector<uint8_t>& bytes) {
    CComPtr<IMediaSample> sample;
    // AM_GBF_NOWAIT makes an exhausted pool fail at once, where a plain call would block the test.
    if (FAILED(m_alloc->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT))) return nullptr;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // The bytes must fit the buffer size given to the constructor.
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    sample->SetActualDataLength(LONG(bytes.size()));
    return sample;
}

LONG SampleFeeder::Outstanding() const {
    return m_pAllocator->OutstandingSamples();
}

std::vector<uint8_t> RecordRun(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> run;
    for (const auto& r : records) {
        uint32_t n = uint32_t(r.size());
        // Lowest byte first: a record of 300 bytes starts 2C 01 00 00.
        for (int k = 0; k < 4; ++k)
            run.push_back(uint8_t(n >> (8 * k)));
        run.insert(run.end(), r.begin(), r.end());
    }
    return run;
}
