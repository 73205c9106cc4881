// FlvMux, "Flv Muxer": Sorenson H.263 pictures and, with sound, Mp3Record runs become FLV tags,
// interleaved by time and handed to the FLV file writer.
//
// A thin subclass of the muxers' shared layer (MuxFilter: pin order 0 video input, 1 output,
// 2 audio input; the streaming lock of all three pins; queue insertions under the filter lock)
// over its logic, FlvInterleaver.
#pragma once
#include "FLVMux/FlvInterleaver.h"
#include "FLVMux/FlvMuxPinInA.h"
#include "FLVMux/FlvMuxPinInV.h"
#include "FLVMux/FlvMuxPinOut.h"
#include "GenericDShow/Mux/MuxFilter.h"

// {BCFC902A-AA43-425B-9BB3-5D81BAD0B68A}
DEFINE_GUID(CLSID_FlvMux, 0xBCFC902A, 0xAA43, 0x425B, 0x9B, 0xB3, 0x5D, 0x81, 0xBA, 0xD0, 0xB6, 0x8A);

class FlvMux : public MuxFilter {
  public:
    // The filter with no reference, or NULL: *phr is E_INVALIDARG for a frame rate that is not
    // positive, E_OUTOFMEMORY when the filter cannot be allocated.
    static FlvMux* CreateInstance(BOOL hasAudio, int fps, HRESULT* phr);
    ~FlvMux() override;

    // With the streaming lock held.
    FlvInterleaver& Interleaver() { return m_interleaver; }
    FlvMuxPinOut& OutputPin() { return m_pinOut; }

  private:
    FlvMux(bool hasAudio, int fps);

    FlvInterleaver m_interleaver;
    FlvMuxPinInV m_pinV;
    FlvMuxPinInA m_pinA;
    FlvMuxPinOut m_pinOut;
};

// Creates the multiplexer and hands out its IBaseFilter, the object's only reference, through
// ppFilter. E_INVALIDARG for fps <= 0.
HRESULT CreateFlvMux(BOOL hasAudio, int fps, void** ppFilter);
