/*
 * Turns upstream samples into units of the logic. Receive runs Take under the streaming lock,
 * which records the arrival, queues the bytes, delivers what is due and publishes the backlog; it
 * then waits at the gate with that lock released. The end of stream goes through the output pin,
 * and a flush changes the gate before the base pin.
 */
#include "GenericDShow/Mux/MuxInputPin.h"

#include "GenericDShow/Mux/MuxFilter.h"
#include "GenericDShow/Mux/MuxOutputPin.h"

// The subtype is kept as a reference, so the GUID must outlive the pin.
MuxInputPin::MuxInputPin(const wchar_t* objectName, MuxFilter* pMux, MuxSide side, const GUID& subtype,
                         MuxPinTrace trace)
    : CBaseInputPin(objectName, pMux, pMux->StreamLock(), nullptr,
                    side == MuxSide::Video ? L"Video In" : L"Audio In"),
      m_pMux(pMux), m_side(side), m_subtype(subtype), m_trace(trace) {}

MuxInputPin::~MuxInputPin() = default;

HRESULT MuxInputPin::CheckMediaType(const CMediaType* pmt) {
    CAutoLock lock(m_pLock);
    if (!pmt) return E_POINTER;
    if (m_pMux->Logic().Takes(m_side) && *pmt->Type() == MEDIATYPE_Stream && *pmt->Subtype() == m_subtype &&
        *pmt->FormatType() == FORMAT_None)
        return S_OK;
    return E_INVALIDARG;
}

HRESULT MuxInputPin::Receive(IMediaSample* pSample) {
    if (!pSample) return E_POINTER;
    const HRESULT hr = Take(pSample);
    m_pMux->Gate().WaitForRoom(m_side); // outside the streaming lock, so the other input gets in
    return hr;
}

HRESULT MuxInputPin::Take(IMediaSample* pSample) {
    CAutoLock lock(m_pLock);
    // Counted before the early return below, so that empty samples also show a waiter on the other
    // side that this input is alive.
    m_pMux->Gate().Arrived(m_side);
    BYTE* data = nullptr;
    if (pSample->GetPointer(&data) != S_OK || !data) {
        Trace(MuxPinEvent::NoBuffer);
        data = nullptr; // the logic reads nothing from a sample without a buffer
    }
    const LONG length = pSample->GetActualDataLength();
    if (length <= 0) {
        Trace(MuxPinEvent::EmptySample);
        // An empty picture still takes its frame period where the container gives it one; an
        // empty run of sound records carries nothing.
        if (m_side == MuxSide::Audio) return S_OK;
    }
    const size_t n = length > 0 ? size_t(length) : 0;
    // IsSyncPoint answers S_FALSE, a success code, for other samples, so only S_OK marks a key
    // frame.
    const MuxAdd added = m_side == MuxSide::Video ? m_pMux->AddVideo(data, n, pSample->IsSyncPoint() == S_OK)
                                                  : m_pMux->AddAudio(data, n);
    // An unconnected output keeps everything queued.
    if (added != MuxAdd::Nothing) m_pMux->DeliverQueued();
    // Comes after the delivery, so the count no longer includes a unit that has just been
    // released.
    m_pMux->PublishBacklog();
    return added == MuxAdd::OutOfMemory ? E_OUTOFMEMORY : S_OK;
}

HRESULT MuxInputPin::EndOfStream() {
    Trace(MuxPinEvent::EndOfStreamBegin);
    const HRESULT hr = CBasePin::EndOfStream();
    {
        CAutoLock lock(m_pLock);
        if (m_side == MuxSide::Video)
            m_pMux->Output().OnVideoEnd();
        else
            m_pMux->Output().OnAudioEnd();
        // Releases the other input if it waits for this one, which has now ended.
        m_pMux->Gate().Ended(m_side);
        m_pMux->PublishBacklog();
    }
    Trace(MuxPinEvent::EndOfStreamEnd);
    return hr;
}

HRESULT MuxInputPin::BeginFlush() {
    m_pMux->Gate().SetFlushing(m_side, true);
    return CBaseInputPin::BeginFlush();
}

HRESULT MuxInputPin::EndFlush() {
    m_pMux->Gate().SetFlushing(m_side, false);
    return CBaseInputPin::EndFlush();
}
