#include "FLVMux/FlvMuxPinInV.h"

#include "FLVMux/FlvMux.h"
#include "VideoEncoder/FlvH263MediaType.h"

FlvMuxPinInV::FlvMuxPinInV(FlvMux* pMux, CCritSec* pLock, HRESULT* phr)
    : CBaseInputPin(L"FlvMuxPinInV", pMux, pLock, phr, L"Video In"), m_pMux(pMux) {}

FlvMuxPinInV::~FlvMuxPinInV() = default;

HRESULT FlvMuxPinInV::CheckMediaType(const CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    if (*pmt->Type() != MEDIATYPE_Stream || *pmt->Subtype() != MEDIASUBTYPE_FlvH263 ||
        *pmt->FormatType() != FORMAT_None)
        return E_INVALIDARG;
    return S_OK;
}

HRESULT FlvMuxPinInV::Receive(IMediaSample* pSample) {
    if (!pSample) return E_POINTER;
    CAutoLock lock(m_pMux->StreamingLock());
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    const LONG length = data ? pSample->GetActualDataLength() : 0;
    const bool key = pSample->IsSyncPoint() == S_OK;
    // An empty picture still takes its frame period and becomes a tag.
    const bool taken = m_pMux->PushVideoPacket(data, length > 0 ? size_t(length) : 0, key);
    m_pMux->DeliverQueued();
    return taken ? S_OK : E_INVALIDARG;
}

HRESULT FlvMuxPinInV::EndOfStream() {
    m_pMux->OutputPin().OnVideoEnd();
    return CBaseInputPin::EndOfStream();
}
