/*
 * Moves finished samples from the multiplexer's interleaver into the connected input pin, on the
 * calling thread. DeliverPending fills one delivery buffer per turn while a sample is due; the two
 * end handlers use it to flush before they send the end of the stream. Delivery runs under the
 * multiplexer's streaming lock, which one thread may enter repeatedly, so these nested calls do
 * not block themselves.
 */
#include "FLVMux/FlvMuxPinOut.h"

#include "FLVMux/FlvMux.h"
#include "GenericDShow/CommonUtils/EncoderOutput.h"

FlvMuxPinOut::FlvMuxPinOut(FlvMux* pMux, CCritSec* pLock, HRESULT* phr)
    : CBaseOutputPin(L"FlvMuxPinOut", pMux, pLock, phr, L"stream out"), m_pMux(pMux) {}

FlvMuxPinOut::~FlvMuxPinOut() = default;

HRESULT FlvMuxPinOut::CheckMediaType(const CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    return *pmt->Type() == MEDIATYPE_Stream ? S_OK : E_INVALIDARG;
}

HRESULT FlvMuxPinOut::GetMediaType(int iPosition, CMediaType* pMediaType) {
    if (iPosition < 0) return E_INVALIDARG;
    // One type is offered, at position 0; a higher position ends the enumeration before the
    // pointer is even looked at.
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    if (!pMediaType) return E_POINTER;
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Stream);
    pMediaType->SetSampleSize(1);
    return S_OK;
}

HRESULT FlvMuxPinOut::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest) {
    return Dsh::RequestSingleBuffer(pAllocator, pRequest, kBufferBytes);
}

HRESULT FlvMuxPinOut::DeliverPending() {
    CAutoLock lock(m_pMux->StreamingLock());
    if (!IsConnected() || !m_pInputPin) return VFW_E_NOT_CONNECTED;
    FlvInterleaver& interleaver = m_pMux->Interleaver();
    while (interleaver.SampleDue()) {
        IMediaSample* sample = nullptr;
        HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
        if (!sample) return E_UNEXPECTED;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        const LONG size = sample->GetSize();
        // A buffer without memory or room counts as zero bytes filled and so shares the exit below
        // with an interleaver that gave nothing.
        const size_t n = data && size > 0 ? interleaver.FillSample(data, size_t(size)) : 0;
        if (n == 0) {
            sample->Release(); // never handed over
            return E_UNEXPECTED;
        }
        // GetSize gave the capacity; the receiver goes by the actual length, so without this call
        // leftover bytes behind the first n could pass for stream data.
        sample->SetActualDataLength(LONG(n));
        // The receiver takes over this reference and releases the sample, whatever it answers.
        m_pInputPin->Receive(sample);
    }
    return S_OK;
}

void FlvMuxPinOut::OnVideoEnd() {
    CAutoLock lock(m_pMux->StreamingLock());
    // When EndVideo answers false, nothing is sent. Otherwise the due tags go first, because no
    // data may follow the end of the stream.
    if (!m_pMux->EndVideo()) return;
    DeliverPending();
    DeliverEndOfStreamLocked();
}

void FlvMuxPinOut::OnAudioEnd() {
    CAutoLock lock(m_pMux->StreamingLock());
    if (!m_pMux->EndAudio()) return;
    DeliverPending();
    DeliverEndOfStreamLocked();
}

void FlvMuxPinOut::DeliverEndOfStreamLocked() {
    CAutoLock lock(m_pMux->StreamingLock());
    DeliverEndOfStream();
}
