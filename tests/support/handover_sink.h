// A renderer that takes over the reference of every sample it is given, as the SWF writer does:
// it keeps a copy of the data, notes how many references the sample carried when it arrived and
// releases it before Receive returns. For tests of a filter that hands its samples over instead
// of releasing them after delivery.
#pragma once
#include <condition_variable>
#include <mutex>
#include <vector>

#include "dshow/streams.h"

class HandOverSink : public CBaseRenderer {
  public:
    struct Received {
        std::vector<BYTE> data;
        ULONG references; // the sample's references on arrival, all of them handed over
    };

    static HandOverSink* Create(IBaseFilter** ppFilter);

    std::vector<Received> Samples() const;
    int EndOfStreamCount() const;
    // The samples received before each end of stream, in order.
    std::vector<size_t> SamplesAtEndOfStream() const;
    bool WaitForEndOfStream(int n, int timeoutMs) const;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
    HRESULT EndOfStream() override;

  private:
    HandOverSink();
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Received> m_samples;
    std::vector<size_t> m_eos;
};
