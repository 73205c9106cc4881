#include "SWFMux/SwfMuxPinInV.h"

#include "Orvantis/LogHolder.h"
#include "SWFMux/SwfMux.h"
#include "VideoEncoder/FlvH263MediaType.h"

#define ORV_LOG_SOURCE ".\\SWFMux\\SwfMuxPinInV.cpp"

SwfMuxPinInV::SwfMuxPinInV(SwfMux* pMux)
    : CBaseInputPin(nullptr, pMux, pMux->StreamLock(), nullptr, L"Video In"), m_pMux(pMux) {
    ORV_TRACE("SwfMuxPinInV::SwfMuxPinInV Beg");
    // Without its buffer the tag builder allocates one at the first picture.
    if (!pMux->SwfLogic().HasVideoBuffer()) ORV_TRACE("SwfMuxPinInV::SwfMuxPinInV if ( NULL == m_tag.data )");
    ORV_TRACE("SwfMuxPinInV::SwfMuxPinInV End");
}

SwfMuxPinInV::~SwfMuxPinInV() {
    ORV_TRACE("SwfMuxPinInV::~SwfMuxPinInV");
}

HRESULT SwfMuxPinInV::CheckMediaType(const CMediaType* pmt) {
    CAutoLock lock(m_pLock);
    if (!pmt) return E_POINTER;
    if (*pmt->Type() == MEDIATYPE_Stream && *pmt->Subtype() == MEDIASUBTYPE_FlvH263 &&
        *pmt->FormatType() == FORMAT_None)
        return S_OK;
    return E_INVALIDARG;
}

HRESULT SwfMuxPinInV::Receive(IMediaSample* pSample) {
    CAutoLock lock(m_pLock);
    if (!pSample) return E_POINTER;
    BYTE* pData = nullptr;
    HRESULT hr = pSample->GetPointer(&pData);
    if (S_OK != hr || !pData) {
        ORV_TRACE("SwfMuxPinInV::EndOfStream if ( S_OK != hr || NULL == pData )");
        pData = nullptr; // the builder reads nothing from a sample without a buffer
    }
    LONG length = pSample->GetActualDataLength();
    if (length <= 0) {
        ORV_TRACE("SwfMuxPinInV::Receive if(m_nWholeFrameSize == 0)");
        return S_OK;
    }
    // Without a buffer to read from there is nothing to carry.
    const MuxAdd added = m_pMux->AddVideo(pData, size_t(length), false);
    if (added == MuxAdd::Queued) m_pMux->DeliverQueued(); // an unconnected output keeps the tag queued
    return MuxAnswer(added, S_OK);
}

HRESULT SwfMuxPinInV::EndOfStream() {
    ORV_TRACE("SwfMuxPinInV::EndOfStream Beg");
    CBasePin::EndOfStream();
    m_pMux->Output().OnVideoEnd();
    ORV_TRACE("SwfMuxPinInV::EndOfStream End");
    return S_OK;
}
