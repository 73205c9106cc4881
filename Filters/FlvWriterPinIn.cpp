/*
 * Checks each incoming sample with the base class, has the writer append it, and gives up the
 * sample's reference afterwards.
 */
#include "Filters/FlvWriterPinIn.h"

#include "Filters/FlvWriter.h"

FlvWriterPinIn::FlvWriterPinIn(FlvWriter* pWriter, CCritSec* pLock, HRESULT* phr)
    : CBaseInputPin(L"Mixed stream in", pWriter, pLock, phr, L"Stream in"), m_pWriter(pWriter) {}

FlvWriterPinIn::~FlvWriterPinIn() = default;

HRESULT FlvWriterPinIn::CheckMediaType(const CMediaType* pmt) {
    return pmt ? S_OK : E_POINTER;
}

HRESULT FlvWriterPinIn::Receive(IMediaSample* pSample) {
    if (!pSample) return E_POINTER;
    HRESULT hr;
    {
        CAutoLock lock(m_pLock);
        hr = CBaseInputPin::Receive(pSample);
        // Only S_OK lets the sample be written; another answer, such as S_FALSE during a flush,
        // goes back to the caller unchanged.
        if (hr == S_OK) hr = m_pWriter->WriteSample(pSample);
    }
    pSample->Release();
    return hr;
}

HRESULT FlvWriterPinIn::EndOfStream() {
    m_pWriter->NotifyEvent(EC_COMPLETE, 0, 0);
    m_pWriter->NotifyEvent(EC_USERABORT, 0, 0);
    return CBaseInputPin::EndOfStream();
}
