/*
 * Renders audio by summarising each sample into a record. The streaming thread adds records and
 * end-of-stream counts under m_lock and signals m_changed, while test threads read copies or wait
 * for a number of samples. The base renderer does the rest of the filter's work.
 */
#include "support/silence_recorder.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "com/combase.h"

namespace {
// {3D6F5E60-2A1B-4C8E-9B1F-6A7D2E4C5B21}
DEFINE_GUID(CLSID_SilenceRecorder, 0x3D6F5E60, 0x2A1B, 0x4C8E, 0x9B, 0x1F, 0x6A, 0x7D, 0x2E, 0x4C, 0x5B,
            0x21);
} // namespace

SilenceRecorder::SilenceRecorder()
    : CBaseRenderer(CLSID_SilenceRecorder, L"SilenceRecorder", nullptr, nullptr) {}

SilenceRecorder* SilenceRecorder::Create(IBaseFilter** ppFilter) {
    auto* f = new SilenceRecorder();
    // The reference goes to the caller through ppFilter; the returned plain pointer is valid only
    // while a reference is held.
    f->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(ppFilter));
    return f;
}

std::vector<RecordedSample> SilenceRecorder::Samples() const {
    std::lock_guard<std::mutex> g(m_lock);
    // A copy made under the lock, so the test can examine it while samples still arrive.
    return m_samples;
}

size_t SilenceRecorder::SampleCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_samples.size();
}

int SilenceRecorder::EndOfStreamCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_eos;
}

void SilenceRecorder::Clear() {
    // Resets both counts together, so a later WaitForSamples counts from zero.
    std::lock_guard<std::mutex> g(m_lock);
    m_samples.clear();
    m_eos = 0;
}

bool SilenceRecorder::WaitForSamples(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> g(m_lock);
    // The condition is tested before sleeping, so samples already there count at once; a timeout
    // gives false.
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m_samples.size() >= n; });
}

HRESULT SilenceRecorder::CheckMediaType(const CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    return *pmt->Type() == MEDIATYPE_Audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT SilenceRecorder::DoRenderSample(IMediaSample* pMediaSample) {
    // Zeroed first, so times that a getter leaves untouched read as 0.
    RecordedSample r = {};
    BYTE* data = nullptr;
    pMediaSample->GetPointer(&data);
    r.length = pMediaSample->GetActualDataLength();
    // A sample of length 0 with a data pointer counts as silent, as all_of holds for an empty
    // range.
    r.allSilent = data && std::all_of(data, data + r.length, [](BYTE b) { return b == 0x80; });
    pMediaSample->GetTime(&r.start, &r.stop);
    pMediaSample->GetMediaTime(&r.mediaStart, &r.mediaStop);
    r.syncPoint = pMediaSample->IsSyncPoint() == S_OK;
    r.discontinuity = pMediaSample->IsDiscontinuity() == S_OK;
    r.preroll = pMediaSample->IsPreroll() == S_OK;
    // A running renderer renders on its sender's thread: S_FALSE says that thread has COM.
    r.comReady = CoInitialize(nullptr) == S_FALSE;
    // A successful CoInitialize, S_FALSE included, must be balanced on the same thread.
    CoUninitialize();
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_samples.push_back(r);
    }
    m_changed.notify_all();
    // Sleeps after the lock is released, so readers are not held up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return S_OK;
}

HRESULT SilenceRecorder::EndOfStream() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        ++m_eos;
    }
    m_changed.notify_all();
    return CBaseRenderer::EndOfStream();
}
