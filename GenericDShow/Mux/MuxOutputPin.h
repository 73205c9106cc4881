// The output pin of a MuxFilter: one stream type, one buffer of 2 MiB, and the delivery of what
// the logic says is due, spread over as many samples as a unit needs. The pin hands each sample's
// reference over to the receiver and does not release it: the writers release every sample they
// are given. It runs under the filter's streaming lock.
#pragma once
#include "dshow/streams.h"

class MuxFilter;

class MuxOutputPin : public CBaseOutputPin {
  public:
    // One buffer of this size holds every unit the inputs normally produce.
    static constexpr LONG kBufferBytes = 2097152;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    // Position 0: MEDIATYPE_Stream with nothing else set (fixed-size samples of size 1).
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    // One buffer of kBufferBytes; E_FAIL when less is granted.
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest) override;

    // After an arrival: VFW_E_NOT_CONNECTED when unconnected (everything stays queued), else
    // delivers what the logic's policy releases; a missing output buffer leaves the rest for the
    // next arrival.
    HRESULT DeliverPending();
    // End of stream on an input: once the whole stream has ended, everything still due goes out
    // and the end of stream follows.
    void OnVideoEnd();
    void OnAudioEnd();

  protected:
    MuxOutputPin(const wchar_t* objectName, MuxFilter* pMux);
    ~MuxOutputPin() override;

  private:
    HRESULT Deliver(bool atEnd);
    void DeliverEndOfStreamLocked();

    MuxFilter* m_pMux;
};
