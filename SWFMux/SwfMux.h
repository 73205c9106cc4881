// The SWF multiplexer "Swf Muxer": Sorenson H.263 pictures on "Video In" and Mp3Record runs on
// "Audio In" become the tags of SWF frames, one frame per sample on "stream out", for the SWF
// file writer.
//
// A thin subclass of the muxers' shared layer (MuxFilter: pins 0 "Video In", 1 "stream out",
// 2 "Audio In", three with or without sound; all three under the streaming lock, so arrivals,
// deliveries and ends of stream run one at a time; queue insertions also under the filter lock,
// always inside the streaming lock) over its logic, SwfMuxLogic.
#pragma once
#include "GenericDShow/Mux/MuxFilter.h"
#include "SWFMux/SwfMuxLogic.h"
#include "SWFMux/SwfMuxPinInA.h"
#include "SWFMux/SwfMuxPinInV.h"
#include "SWFMux/SwfMuxPinOut.h"

// {4921039F-CEB0-4AC9-B009-9168F33692F8}
DEFINE_GUID(CLSID_SwfMux, 0x4921039F, 0xCEB0, 0x4AC9, 0xB0, 0x09, 0x91, 0x68, 0xF3, 0x36, 0x92, 0xF8);

// Creates the multiplexer and hands out its IBaseFilter (one reference) through ppFilter.
// E_POINTER without ppFilter; E_INVALIDARG with sound when the sample rate or the frame rate is
// below 1 (the sound is paced by rate / fps); E_OUTOFMEMORY.
HRESULT CreateSwfMux(BOOL bAudioPresent, int nSampleRate, int nFps, void** ppFilter);

class SwfMux : public MuxFilter {
  public:
    // The new filter with no reference, or NULL when it cannot be allocated.
    static SwfMux* CreateInstance(LPUNKNOWN pUnk, BOOL bAudioPresent, int nSampleRate, int nFps);
    ~SwfMux() override;

    // With the streaming lock held.
    SwfMuxLogic& SwfLogic() { return m_logic; }
    SwfMuxQueues& Queues() { return m_logic.Queues(); }
    SwfMuxPinOut* OutputPin() { return &m_pinOut; }

  private:
    SwfMux(BOOL bAudioPresent, int nSampleRate, int nFps, LPUNKNOWN pUnk);

    SwfMuxLogic m_logic;
    // Built in this order and torn down in the reverse one, before the logic and its queues.
    SwfMuxPinInV m_pinVideo;
    SwfMuxPinInA m_pinAudio;
    SwfMuxPinOut m_pinOut;
};
