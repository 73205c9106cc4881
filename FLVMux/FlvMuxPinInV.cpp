/*
 * Turns each video sample into one AddVideo call under the shared streaming lock, then lets the
 * multiplexer deliver what has become ready.
 */
#include "FLVMux/FlvMuxPinInV.h"

#include "FLVMux/FlvMux.h"
#include "VideoEncoder/FlvH263MediaType.h"

FlvMuxPinInV::FlvMuxPinInV(FlvMux* pMux)
    : CBaseInputPin(L"FlvMuxPinInV", pMux, pMux->StreamLock(), nullptr, L"Video In"), m_pMux(pMux) {}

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
    CAutoLock lock(m_pMux->StreamLock());
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    const LONG length = data ? pSample->GetActualDataLength() : 0;
    // The sync point flag alone decides between a key frame and an inter frame tag; the picture's
    // bytes are not examined.
    const bool key = pSample->IsSyncPoint() == S_OK;
    // An empty picture still takes its frame period and becomes a tag.
    const MuxAdd taken = m_pMux->AddVideo(data, length > 0 ? size_t(length) : 0, key);
    // At 25 fps each picture moves the video time on by 40 ms, which can also make waiting audio
    // due.
    m_pMux->DeliverQueued();
    return MuxAnswer(taken, E_INVALIDARG);
}

HRESULT FlvMuxPinInV::EndOfStream() {
    m_pMux->Output().OnVideoEnd();
    return CBaseInputPin::EndOfStream();
}
