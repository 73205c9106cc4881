#include "FLVMux/FlvMuxPinInA.h"

#include "FLVMux/FlvMux.h"

FlvMuxPinInA::FlvMuxPinInA(FlvMux* pMux, CCritSec* pLock, HRESULT* phr)
    : CBaseInputPin(L"FlvMuxPinInA", pMux, pLock, phr, L"Audio In"), m_pMux(pMux) {}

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
    CAutoLock lock(m_pMux->StreamingLock());
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    const LONG length = data ? pSample->GetActualDataLength() : 0;
    if (length <= 0) return S_OK;
    const bool whole = m_pMux->PushAudioPacket(data, size_t(length));
    m_pMux->DeliverQueued();
    return whole ? S_OK : E_INVALIDARG;
}

HRESULT FlvMuxPinInA::EndOfStream() {
    m_pMux->OutputPin().OnAudioEnd();
    return CBaseInputPin::EndOfStream();
}
