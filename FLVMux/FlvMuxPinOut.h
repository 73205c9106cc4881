// The multiplexer's output, "stream out": samples of whole FLV tags, interleaved by time, for the
// FLV file writer.
//
// The output hands each sample's reference over to the receiver and does not release it: the
// writer releases every sample it is given.
#pragma once
#include "dshow/streams.h"

class FlvMux;

class FlvMuxPinOut : public CBaseOutputPin {
  public:
    static constexpr LONG kBufferBytes = 2097152;

    FlvMuxPinOut(FlvMux* pMux, CCritSec* pLock, HRESULT* phr);
    ~FlvMuxPinOut() override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest) override;

    // Delivers every sample that is due. VFW_E_NOT_CONNECTED leaves everything queued, and so
    // does a missing output buffer (the next arrival tries again).
    HRESULT DeliverPending();
    // End of stream on an input: once the whole stream has ended, everything still queued goes
    // out in time order and the end of stream follows.
    void OnVideoEnd();
    void OnAudioEnd();

  private:
    void DeliverEndOfStreamLocked();

    FlvMux* m_pMux;
};
