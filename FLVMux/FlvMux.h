// FlvMux, "Flv Muxer": Sorenson H.263 pictures and, with sound, Mp3Record runs become FLV tags,
// interleaved by time and handed to the FLV file writer.
//
// Pins: 0 the video input, 1 the output, 2 the audio input (unconnected without sound), so that
// among the inputs the video comes first. Locks: the streaming lock is held through every
// arrival, delivery and end of stream on any pin; queue insertions take the filter lock (the
// state lock) inside it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "FLVMux/FlvInterleaver.h"
#include "FLVMux/FlvMuxPinInA.h"
#include "FLVMux/FlvMuxPinInV.h"
#include "FLVMux/FlvMuxPinOut.h"
#include "dshow/streams.h"

// {BCFC902A-AA43-425B-9BB3-5D81BAD0B68A}
DEFINE_GUID(CLSID_FlvMux, 0xBCFC902A, 0xAA43, 0x425B, 0x9B, 0xB3, 0x5D, 0x81, 0xBA, 0xD0, 0xB6, 0x8A);

class FlvMux : public CBaseFilter {
  public:
    // The filter with no reference, or NULL: *phr is E_INVALIDARG for a frame rate that is not
    // positive, E_OUTOFMEMORY when the filter cannot be allocated.
    static FlvMux* CreateInstance(BOOL hasAudio, int fps, HRESULT* phr);

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ~FlvMux() override;
    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // For the pins, under the streaming lock.
    CCritSec* StreamingLock() { return &m_csStreaming; }
    FlvInterleaver& Interleaver() { return m_interleaver; }
    FlvMuxPinOut& OutputPin() { return m_pinOut; }
    bool PushVideoPacket(const uint8_t* picture, size_t n, bool keyFrame);
    bool PushAudioPacket(const uint8_t* records, size_t n);
    // End of stream on an input; true once, when the whole stream has ended.
    bool EndVideo();
    bool EndAudio();
    HRESULT DeliverQueued();

  private:
    FlvMux(bool hasAudio, int fps);

    CCritSec m_csStreaming;
    FlvInterleaver m_interleaver;
    CCritSec m_csFilter;
    FlvMuxPinInV m_pinV;
    FlvMuxPinInA m_pinA;
    FlvMuxPinOut m_pinOut;
};

// Creates the multiplexer and hands out its IBaseFilter, the object's only reference, through
// ppFilter. E_INVALIDARG for fps <= 0.
HRESULT CreateFlvMux(BOOL hasAudio, int fps, void** ppFilter);
