#include "SWFMux/SwfMuxPinInA.h"

#include <new>

#include "Orvantis/LogHolder.h"
#include "SWFMux/SwfMux.h"

#define ORV_LOG_SOURCE ".\\SWFMux\\SwfMuxPinInA.cpp"

SwfMuxPinInA::SwfMuxPinInA(SwfMux* pMux, int nSampleRate, int nFps)
    : CBaseInputPin(nullptr, pMux, pMux->StreamLock(), nullptr, L"Audio In"), m_pMux(pMux),
      m_stream(nSampleRate, nFps) {
    // Without its buffer the stream allocates one at the first block.
    if (!m_stream.HasBuffer()) ORV_TRACE("SwfMuxPinInA::SwfMuxPinInA if ( NULL == m_tag.data )");
}

SwfMuxPinInA::~SwfMuxPinInA() {
    ORV_TRACE("SwfMuxPinInA::~SwfMuxPinInA Beg");
    ORV_TRACE("SwfMuxPinInA::~SwfMuxPinInA End");
}

HRESULT SwfMuxPinInA::CheckMediaType(const CMediaType* pmt) {
    CAutoLock lock(m_pLock);
    if (!pmt) return E_POINTER;
    if (m_stream.Valid() && *pmt->Type() == MEDIATYPE_Stream && *pmt->Subtype() == MEDIASUBTYPE_MPEG1Packet &&
        *pmt->FormatType() == FORMAT_None)
        return S_OK;
    return E_INVALIDARG;
}

bool SwfMuxPinInA::QueueBlocks(bool bAtEnd) {
    bool any = false;
    SwfMuxChunk block;
    while (bAtEnd ? m_stream.BuildBlockAtEnd(&block) : m_stream.BuildBlock(&block)) {
        m_pMux->PushAudioChunk(std::move(block));
        any = true;
    }
    return any;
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
    try {
        // A record running past the sample is dropped with what follows it; the whole records
        // before it are kept.
        m_stream.AddRecords(pData, size_t(length));
        if (QueueBlocks(false)) m_pMux->DeliverQueued(); // an unconnected output keeps them queued
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT SwfMuxPinInA::EndOfStream() {
    ORV_TRACE("SwfMuxPinInA::EndOfStream Beg");
    CBasePin::EndOfStream();
    {
        CAutoLock lock(m_pLock);
        try {
            QueueBlocks(true); // the records that make no whole block still go out
        } catch (const std::bad_alloc&) {
        }
        m_pMux->OutputPin()->OnAudioEnd();
    }
    ORV_TRACE("SwfMuxPinInA::EndOfStream End");
    return S_OK;
}
