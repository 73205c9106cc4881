#include "SWFMux/SwfMuxPinInA.h"

#include "Orvantis/LogHolder.h"
#include "SWFMux/SwfMux.h"

#define ORV_LOG_SOURCE ".\\SWFMux\\SwfMuxPinInA.cpp"

SwfMuxPinInA::SwfMuxPinInA(SwfMux* pMux)
    : CBaseInputPin(nullptr, pMux, pMux->StreamLock(), nullptr, L"Audio In"), m_pMux(pMux) {
    // Without its buffer the sound stream allocates one at the first block.
    if (!pMux->SwfLogic().HasSoundBuffer()) ORV_TRACE("SwfMuxPinInA::SwfMuxPinInA if ( NULL == m_tag.data )");
}

SwfMuxPinInA::~SwfMuxPinInA() {
    ORV_TRACE("SwfMuxPinInA::~SwfMuxPinInA Beg");
    ORV_TRACE("SwfMuxPinInA::~SwfMuxPinInA End");
}

HRESULT SwfMuxPinInA::CheckMediaType(const CMediaType* pmt) {
    CAutoLock lock(m_pLock);
    if (!pmt) return E_POINTER;
    if (m_pMux->SwfLogic().SoundValid() && *pmt->Type() == MEDIATYPE_Stream &&
        *pmt->Subtype() == MEDIASUBTYPE_MPEG1Packet && *pmt->FormatType() == FORMAT_None)
        return S_OK;
    return E_INVALIDARG;
}

HRESULT SwfMuxPinInA::Receive(IMediaSample* pSample) {
    CAutoLock lock(m_pLock);
    if (!pSample) return E_POINTER;
    BYTE* pData = nullptr;
    HRESULT hr = pSample->GetPointer(&pData);
    if (S_OK != hr || !pData) {
        ORV_TRACE("SwfMuxPinInA::Receive if ( S_OK != hr || NULL == pData)");
        pData = nullptr; // the split reads nothing from a sample without a buffer
    }
    LONG length = pSample->GetActualDataLength();
    if (length <= 0) {
        ORV_TRACE("SwfMuxPinInA::Receive if(m_nWholeFrameSize == 0)");
        return S_OK;
    }
    // A record running past the sample is dropped with what follows it; the whole records
    // before it are kept.
    const MuxAdd added = m_pMux->AddAudio(pData, size_t(length));
    if (added == MuxAdd::Queued) m_pMux->DeliverQueued(); // an unconnected output keeps them queued
    return MuxAnswer(added, S_OK);
}

HRESULT SwfMuxPinInA::EndOfStream() {
    ORV_TRACE("SwfMuxPinInA::EndOfStream Beg");
    CBasePin::EndOfStream();
    m_pMux->Output().OnAudioEnd(); // the records that make no whole block still go out
    ORV_TRACE("SwfMuxPinInA::EndOfStream End");
    return S_OK;
}
