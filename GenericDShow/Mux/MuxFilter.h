// The shape both multiplexers share, as an aggregator: a filter with a video input, an output and
// an audio input, whose logic on plain buffers (MuxLogic) turns the inputs' units into container
// units. This layer owns the streaming lock, held by all three pins through every arrival,
// delivery and end of stream; the filter lock (the base filter's state lock), taken inside it
// around every change of the logic's input side; and the pin order: 0 the video input, 1 the
// output, 2 the audio input, three with or without sound, so that among the inputs the video
// comes first; and the bound on how far one input runs ahead of the other (MuxInputGate). A
// container's filter is a thin subclass that owns its logic and its pins.
#pragma once
#include <cstddef>
#include <cstdint>

#include "GenericDShow/Mux/MuxInputGate.h"
#include "GenericDShow/Mux/MuxLogic.h"
#include "dshow/streams.h"

class MuxOutputPin;

class MuxFilter : public CBaseFilter {
  public:
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    int GetPinCount() override { return 3; }
    CBasePin* GetPin(int n) override;
    // A stop releases every input that waits for the other; streaming starts with a pause.
    HRESULT Stop() override;
    HRESULT Pause() override;

    // The lock of the three pins.
    CCritSec* StreamLock() { return &m_csStream; }
    // For the pins, under the streaming lock: the logic's input side, under the filter lock.
    MuxAdd AddVideo(const uint8_t* data, size_t n, bool keyFrame);
    MuxAdd AddAudio(const uint8_t* data, size_t n);
    bool EndVideo();
    bool EndAudio();
    // Delivers what is due after an arrival: the output pin's DeliverPending.
    HRESULT DeliverQueued();
    // Under the streaming lock, after every arrival and end: tells the gate how full each
    // input's backlog is.
    void PublishBacklog();
    MuxInputGate& Gate() { return m_gate; }
    // With the streaming lock held.
    MuxLogic& Logic() { return *m_pLogic; }
    MuxOutputPin& Output() { return *m_pOutput; }

  protected:
    // The subclass's logic and pins are its members, made after this base: the base keeps only
    // where they will be and touches them once they exist.
    MuxFilter(const wchar_t* name, LPUNKNOWN pUnk, REFCLSID clsid, MuxLogic* pLogic, CBasePin* pVideo,
              MuxOutputPin* pOutput, CBasePin* pAudio);
    ~MuxFilter() override;

  private:
    CCritSec m_csStream;
    CCritSec m_csFilter;
    MuxLogic* m_pLogic;
    CBasePin* m_pVideo;
    MuxOutputPin* m_pOutput;
    CBasePin* m_pAudio;
    MuxInputGate m_gate;
};
