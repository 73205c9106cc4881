/*
 * Records what a filter delivers: Receive copies each sample and drops the sender's reference, and
 * EndOfStream notes how many samples had come by then. The streaming thread writes these records
 * while a test reads them, so m_lock guards both lists.
 */
#include "support/handover_sink.h"

#include <chrono>

namespace {
// {3D6F5E60-2A1B-4C8E-9B1F-6A7D2E4C5B11}
DEFINE_GUID(CLSID_HandOverSink, 0x3D6F5E60, 0x2A1B, 0x4C8E, 0x9B, 0x1F, 0x6A, 0x7D, 0x2E, 0x4C, 0x5B, 0x11);
} // namespace

HandOverSink::HandOverSink() : CBaseRenderer(CLSID_HandOverSink, L"HandOverSink", nullptr, nullptr) {}

HandOverSink* HandOverSink::Create(IBaseFilter** ppFilter) {
    auto* sink = new HandOverSink();
    // The query adds the first reference, which the caller owns through ppFilter; the returned raw
    // pointer holds none.
    sink->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(ppFilter));
    return sink;
}

std::vector<HandOverSink::Received> HandOverSink::Samples() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_samples;
}

int HandOverSink::EndOfStreamCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_eos.size());
}

std::vector<size_t> HandOverSink::SamplesAtEndOfStream() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_eos;
}

bool HandOverSink::WaitForEndOfStream(int n, int timeoutMs) const {
    std::unique_lock<std::mutex> g(m_lock);
    // The predicate is tested before waiting, so an end of stream that has already come counts.
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs),
                              [&] { return int(m_eos.size()) >= n; });
}

HRESULT HandOverSink::CheckMediaType(const CMediaType* pmt) {
    return pmt ? S_OK : E_POINTER;
}

HRESULT HandOverSink::Receive(IMediaSample* pSample) {
    if (!pSample) return E_POINTER;
    Received r;
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    r.data.assign(data, data + pSample->GetActualDataLength());
    // AddRef returns the new count, so one less is the count on arrival: 2 gives 1.
    r.references = pSample->AddRef() - 1;
    pSample->Release();
    // The sample may return to its pool here, so the data is copied beforehand.
    pSample->Release(); // the reference handed over
    std::lock_guard<std::mutex> g(m_lock);
    m_samples.push_back(std::move(r));
    m_changed.notify_all();
    return S_OK;
}

HRESULT HandOverSink::EndOfStream() {
    {
        // The lock is released before the base class runs.
        std::lock_guard<std::mutex> g(m_lock);
        m_eos.push_back(m_samples.size());
        m_changed.notify_all();
    }
    return CBaseRenderer::EndOfStream();
}
