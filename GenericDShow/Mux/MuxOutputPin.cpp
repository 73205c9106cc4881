/*
 * Offers one stream type and pushes the logic's due bytes downstream. Deliver sets the release
 * budget, then fills and hands over one buffer after another until nothing more may go. An ended
 * input goes through the logic first; when that reports the end of the whole stream, the rest is
 * delivered and the end of stream follows.
 */
#include "GenericDShow/Mux/MuxOutputPin.h"

#include "GenericDShow/CommonUtils/EncoderOutput.h"
#include "GenericDShow/Mux/MuxFilter.h"

MuxOutputPin::MuxOutputPin(const wchar_t* objectName, MuxFilter* pMux)
    : CBaseOutputPin(objectName, pMux, pMux->StreamLock(), nullptr, L"stream out"), m_pMux(pMux) {}

MuxOutputPin::~MuxOutputPin() = default;

HRESULT MuxOutputPin::CheckMediaType(const CMediaType* pmt) {
    CAutoLock lock(m_pLock);
    if (!pmt) return E_POINTER;
    return *pmt->Type() == MEDIATYPE_Stream ? S_OK : E_INVALIDARG;
}

HRESULT MuxOutputPin::GetMediaType(int iPosition, CMediaType* pMediaType) {
    CAutoLock lock(m_pLock);
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    if (!pMediaType) return E_POINTER;
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Stream);
    pMediaType->SetSampleSize(1);
    return S_OK;
}

HRESULT MuxOutputPin::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest) {
    return Dsh::RequestSingleBuffer(pAllocator, pRequest, kBufferBytes);
}

HRESULT MuxOutputPin::DeliverPending() {
    return Deliver(false);
}

HRESULT MuxOutputPin::Deliver(bool atEnd) {
    CAutoLock lock(m_pLock);
    if (!IsConnected() || !m_pInputPin) return VFW_E_NOT_CONNECTED;
    MuxLogic& logic = m_pMux->Logic();
    logic.BeginDelivery(atEnd);
    while (logic.SampleWaiting()) {
        IMediaSample* sample = nullptr;
        HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
        if (!sample) return E_UNEXPECTED;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        const LONG size = sample->GetSize();
        // The order of the tests matters: SampleReady may release a unit, so it runs only once
        // there is memory to write to. With a 2 MiB buffer, a 5 MiB chunk takes three rounds: 2, 2
        // and 1 MiB.
        const size_t n = data && size > 0 && logic.SampleReady() ? logic.FillSample(data, size_t(size)) : 0;
        // Leaving here also keeps the loop from spinning while SampleWaiting stays true.
        if (n == 0) {
            sample->Release(); // never handed over
            return E_UNEXPECTED;
        }
        sample->SetActualDataLength(LONG(n));
        // The receiver takes over this reference and releases the sample, whatever it answers.
        m_pInputPin->Receive(sample);
    }
    return S_OK;
}

void MuxOutputPin::OnVideoEnd() {
    CAutoLock lock(m_pLock);
    // False when the stream as a whole goes on; nothing is delivered then.
    if (!m_pMux->EndVideo()) return;
    // The answer is not used: the end of stream follows a failed delivery too.
    Deliver(true);
    DeliverEndOfStreamLocked();
}

void MuxOutputPin::OnAudioEnd() {
    CAutoLock lock(m_pLock);
    if (!m_pMux->EndAudio()) return;
    Deliver(true);
    DeliverEndOfStreamLocked();
}

void MuxOutputPin::DeliverEndOfStreamLocked() {
    CAutoLock lock(m_pLock);
    DeliverEndOfStream();
}
