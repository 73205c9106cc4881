// SilenceRecorder: an audio renderer that keeps what tests of a silence stream look at (length,
// whether every byte is 0x80, times, media times, flags) rather than the bytes, and takes about
// a millisecond per sample so that an unpaced source does not outrun the test.
#pragma once
#include <condition_variable>
#include <mutex>
#include <vector>

#include "dshow/streams.h"

struct RecordedSample {
    LONG length;
    bool allSilent;
    REFERENCE_TIME start, stop;
    LONGLONG mediaStart, mediaStop;
    bool syncPoint, discontinuity, preroll;
    // COM was initialised on the thread that delivered the sample.
    bool comReady;
};

class SilenceRecorder : public CBaseRenderer {
  public:
    // Hands one reference out through ppFilter.
    static SilenceRecorder* Create(IBaseFilter** ppFilter);

    std::vector<RecordedSample> Samples() const;
    size_t SampleCount() const;
    int EndOfStreamCount() const;
    void Clear();
    bool WaitForSamples(size_t n, int timeoutMs) const;

    // Any audio type.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
    HRESULT EndOfStream() override;

  private:
    SilenceRecorder();
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<RecordedSample> m_samples;
    int m_eos = 0;
};
