/*
 * Checks the audio type and passes each sample's records to the multiplexer, all under the
 * streaming lock shared with the other pins.
 */
#include "FLVMux/FlvMuxPinInA.h"

#include "FLVMux/FlvMux.h"

FlvMuxPinInA::FlvMuxPinInA(FlvMux* pMux)
    : CBaseInputPin(L"FlvMuxPinInA", pMux, pMux->StreamLock(), nullptr, L"Audio In"), m_pMux(pMux) {}

FlvMuxPinInA::~FlvMuxPinInA() = default;

HRESULT FlvMuxPinInA::CheckMediaType(const CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    if (*pmt->Type() != MEDIATYPE_Stream || *pmt->Subtype() != MEDIASUBTYPE_MPEG1Packet ||
        *pmt->FormatType() != FORMAT_None)
        return E_INVALIDARG;
    return S_OK;
}

HRESULT FlvMuxPinInA::Receive(IMediaSample* pSample) {
    if (!pSample) return E_POINTER;
    CAutoLock lock(m_pMux->StreamLock());
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    const LONG length = data ? pSample->GetActualDataLength() : 0;
    if (length <= 0) return S_OK;
    const MuxAdd whole = m_pMux->AddAudio(data, size_t(length));
    // Runs whatever AddAudio answered, because a refused run may still have queued the whole
    // records before its fault.
    m_pMux->DeliverQueued();
    return MuxAnswer(whole, E_INVALIDARG);
}

HRESULT FlvMuxPinInA::EndOfStream() {
    m_pMux->Output().OnAudioEnd();
    return CBaseInputPin::EndOfStream();
}
