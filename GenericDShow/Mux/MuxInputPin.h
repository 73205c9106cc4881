// An input pin of a MuxFilter, "Video In" or "Audio In": it takes one kind of unit (the subtype
// it accepts), hands each sample's bytes to its side of the logic and delivers what became due.
// Both multiplexers' inputs are this one pin; a container gives it its subtype, its side and a
// trace hook for the texts it writes to the log.
//
// Receive takes a sample in any filter state (no base-class streaming checks) and copies what it
// needs: it keeps no reference and releases none. Answers: E_POINTER without a sample,
// E_OUTOFMEMORY when the unit could not be queued, otherwise S_OK, also for a unit the logic
// refused (it is dropped, as any damaged unit is).
//
// Once its side holds its bound of units waiting for the other input, Receive returns only when
// the other input has caught up (MuxInputGate), so that the upstream filter waits as it would for
// a free buffer; the wait holds no lock of the filter.
#pragma once
#include "GenericDShow/Mux/MuxLogic.h"
#include "dshow/streams.h"

class MuxFilter;

// What an input pin reports to its container's trace hook.
enum class MuxPinEvent {
    NoBuffer,         // a sample whose buffer pointer is missing (taken as carrying no bytes)
    EmptySample,      // a sample of no bytes
    EndOfStreamBegin, // end of stream arrives
    EndOfStreamEnd,   // end of stream handled
};
using MuxPinTrace = void (*)(MuxPinEvent);

class MuxInputPin : public CBaseInputPin {
  public:
    // objectName may be NULL; trace may be NULL (the pin then writes nothing).
    MuxInputPin(const wchar_t* objectName, MuxFilter* pMux, MuxSide side, const GUID& subtype,
                MuxPinTrace trace = nullptr);
    ~MuxInputPin() override;

    // MEDIATYPE_Stream with the pin's subtype and FORMAT_None, when the logic takes this side:
    // S_OK; E_POINTER without a type; E_INVALIDARG otherwise.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT Receive(IMediaSample* pSample) override;
    // The base pin's end of stream, then the output's end of this input; the base pin's answer.
    HRESULT EndOfStream() override;
    // A flush releases a wait of either input.
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    MuxSide Side() const { return m_side; }

  private:
    // The arrival itself, under the streaming lock.
    HRESULT Take(IMediaSample* pSample);
    void Trace(MuxPinEvent e) const {
        if (m_trace) m_trace(e);
    }

    MuxFilter* m_pMux;
    MuxSide m_side;
    const GUID& m_subtype;
    MuxPinTrace m_trace;
};
