// The output pin "stream out" of the SWF multiplexer: after each arrival on an input pin it
// builds at most one SWF frame from the queued tags into one media sample and hands the sample to
// the SWF writer; at the end of the later input it delivers every frame still due and then the
// end of stream.
//
// The reference of a delivered sample passes to the receiver, which releases it (the SWF writer
// releases every sample it is given); the pin releases only a sample it did not deliver.
#pragma once
#include "SWFMux/SwfFrameAssembler.h"
#include "dshow/streams.h"

class SwfMux;

class SwfMuxPinOut : public CBaseOutputPin {
  public:
    // One buffer of this size holds any frame the inputs produce.
    static constexpr LONG kBufferSize = 2 * 1024 * 1024;

    SwfMuxPinOut(SwfMux* pMux, BOOL bAudioPresent);
    ~SwfMuxPinOut() override;

    // MEDIATYPE_Stream, whatever the subtype and format: S_OK; E_INVALIDARG otherwise.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    // Position 0: MEDIATYPE_Stream with nothing else set.
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    // One buffer of kBufferSize bytes; E_FAIL when less is granted.
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) override;

    // After every arrival: VFW_E_NOT_CONNECTED when unconnected (the tags stay queued), else
    // S_OK after delivering the next frame if one is ready.
    HRESULT DeliverPending();
    // The ends of the inputs; at the end of the later one the remaining frames and the end of
    // stream go downstream.
    void OnVideoEnd();
    void OnAudioEnd();

  private:
    enum class Delivery {
        Delivered, // a frame went downstream
        Dropped,   // a frame left the queues unwritten (or cut short when the graph stopped)
        None,      // no frame is ready, or no sample could be had: the queues are as they were
    };
    Delivery DeliverFrame();
    // A frame larger than one sample, built aside and handed over in sample-sized pieces: the
    // writer appends every sample as it is, so the file holds the frame whole.
    Delivery DeliverLargeFrame(IMediaSample* pFirst, size_t capacity);
    void DeliverRemainingAndEndOfStream();

    SwfMux* m_pMux;
    SwfFrameAssembler m_assembler;
};
