/*
 * Queues incoming PCM in the record encoder and passes the coded records downstream. Receive has
 * the base class run Transform, which adds the PCM and fills one output sample, and
 * DeliverReadyRecords then sends what is left in further samples. EndOfStream marks the encoder
 * finished first, so the same loop also drains the tail before the end of stream is forwarded.
 */
#include "AudioEncoder/AudioEncoder2.h"

#include <new>

#include "GenericDShow/CommonUtils/EncoderOutput.h"
#include "dshow/filters/filterclass.h"

AudioEncoder2* AudioEncoder2::CreateInstance(int nACompression, int nAQ, DWORD dwOutDuration, HRESULT* phr) {
    HRESULT hr = S_OK;
    AudioEncoder2* filter = new (std::nothrow) AudioEncoder2(nACompression, nAQ, dwOutDuration);
    if (!filter) {
        hr = E_OUTOFMEMORY;
    } else if (!filter->m_encoder.IsReady()) {
        // The constructor reports no status, so a failed LAME set-up shows only through IsReady.
        // No reference has been handed out yet, hence delete and not Release.
        delete filter;
        filter = nullptr;
        hr = E_FAIL;
    }
    if (phr) *phr = hr;
    return filter;
}

AudioEncoder2::AudioEncoder2(int nACompression, int nAQ, DWORD dwOutDuration)
    : CTransformFilter(L"Torvel AudioEncoder2", nullptr, CLSID_AudioEncoder2), m_encoder(nACompression, nAQ),
      m_dwOutDuration(dwOutDuration) {}

AudioEncoder2::~AudioEncoder2() = default;

HRESULT AudioEncoder2::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

// Accepts one format because the encoder takes no format argument: it cuts its input into 4-byte
// stereo frames and tells LAME 44,100 Hz, so any other layout would be coded as wrong sound.
HRESULT AudioEncoder2::CheckInputType(const CMediaType* mtIn) {
    if (!mtIn) return E_POINTER;
    if (*mtIn->Type() != MEDIATYPE_Audio || !mtIn->Format() || *mtIn->FormatType() != FORMAT_WaveFormatEx)
        return E_INVALIDARG;
    // The fields read end before cbSize: a block of 16 bytes is enough.
    if (mtIn->FormatLength() < offsetof(WAVEFORMATEX, cbSize)) return E_INVALIDARG;
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mtIn->Format());
    if (wfx->wFormatTag != WAVE_FORMAT_PCM || wfx->nChannels != 2 || wfx->wBitsPerSample != 16 ||
        wfx->nSamplesPerSec != 44100)
        return E_INVALIDARG;
    return S_OK;
}

HRESULT AudioEncoder2::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
    if (!mtIn || !mtOut) return E_POINTER;
    if (CheckInputType(mtIn) != S_OK) return E_FAIL;
    if (*mtOut->Type() != MEDIATYPE_Stream || *mtOut->Subtype() != MEDIASUBTYPE_MPEG1Packet ||
        *mtOut->FormatType() != FORMAT_None)
        return E_FAIL;
    return S_OK;
}

HRESULT AudioEncoder2::GetMediaType(int iPosition, CMediaType* pMediaType) {
    CAutoLock lock(&m_csFilter);
    return Dsh::GetStreamOutputType(iPosition, pMediaType, MEDIASUBTYPE_MPEG1Packet);
}

HRESULT AudioEncoder2::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest) {
    if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
    // 124000 bytes exceed the longest record, 4 + 32768 = 32772, so a buffer of this size has room
    // for any next record.
    return Dsh::RequestSingleBuffer(pAllocator, pRequest, kOutputBufferBytes);
}

HRESULT AudioEncoder2::Transform(IMediaSample* pIn, IMediaSample* pOut) {
    if (!pIn || !pOut) return E_POINTER;
    BYTE* data = nullptr;
    pIn->GetPointer(&data);
    const LONG length = pIn->GetActualDataLength();
    if (data && length > 0) m_encoder.AddPcm(data, size_t(length));

    BYTE* out = nullptr;
    pOut->GetPointer(&out);
    const LONG size = pOut->GetSize();
    const size_t n = out && size > 0 ? m_encoder.ReadRecords(out, size_t(size)) : 0;
    // S_FALSE makes the base class drop the output sample without an error, and Receive goes on. A
    // first input of 4000 bytes, for example, queues 1000 samples per channel, short of the 1152 a
    // frame needs, so there is nothing to send yet.
    if (n == 0) return S_FALSE;
    pOut->SetActualDataLength(LONG(n));
    return S_OK;
}

HRESULT AudioEncoder2::Receive(IMediaSample* pSample) {
    HRESULT hr = CTransformFilter::Receive(pSample);
    if (hr != S_OK) return hr;
    // The records that did not fit the first output sample.
    return DeliverReadyRecords();
}

HRESULT AudioEncoder2::EndOfStream() {
    // Must precede the delivery: it keeps HasPending true until LAME has been flushed, even with
    // empty queues. AddPcm takes nothing afterwards.
    m_encoder.Finish();
    DeliverReadyRecords();
    return CTransformFilter::EndOfStream();
}

HRESULT AudioEncoder2::DeliverReadyRecords() {
    while (m_encoder.HasPending()) {
        IMediaSample* out = nullptr;
        HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
        if (!out) return E_UNEXPECTED;
        BYTE* data = nullptr;
        out->GetPointer(&data);
        const LONG size = out->GetSize();
        const size_t n = data && size > 0 ? m_encoder.ReadRecords(data, size_t(size)) : 0;
        // Pending work need not yield bytes, as when the final flush returns none. The unused
        // sample then goes back to its allocator and the loop ends.
        if (n == 0) {
            out->Release();
            return S_OK;
        }
        out->SetActualDataLength(LONG(n));
        hr = m_pOutput->Deliver(out);
        // Released before the next pass and on failure too, since GetDeliveryBuffer can wait until
        // a buffer is free.
        out->Release();
        if (hr != S_OK) return hr;
    }
    return S_OK;
}

HRESULT CreateAudioEncoder2(int nACompression, int nAQ, DWORD dwOutDuration, void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    HRESULT hr = E_FAIL;
    AudioEncoder2* filter = AudioEncoder2::CreateInstance(nACompression, nAQ, dwOutDuration, &hr);
    return HandOutFilter(filter, hr, IID_IBaseFilter, ppFilter);
}
