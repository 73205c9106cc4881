// Filters for tests that need a graph around the filter they examine, built on the platform's
// base classes:
//
//   TestSource         a CSource with any number of output pins, each producing a configurable
//                      number of samples (or an endless stream) of a configurable media type;
//   TestTransform      a CTransformFilter that copies each sample, or drops it or fails, as a
//                      test decides, and counts the ends of stream it is given;
//   CapturingRenderer  a CBaseRenderer that accepts the types a test chooses and keeps a copy of
//                      every sample (data, times, flags), optionally holding the samples
//                      themselves until the test lets them go.
//
// Each Create returns the filter and hands one reference out through its IBaseFilter** argument;
// the test (or the graph the filter joins) owns the filter through that reference. Typical use:
//
//     CComPtr<IGraphBuilder> graph;
//     graph.CoCreateInstance(CLSID_FilterGraph);
//     CComPtr<IBaseFilter> src, sink;
//     TestSource* source = TestSource::Create({TestStreamConfig{}}, &src);
//     CapturingRenderer* renderer = CapturingRenderer::Create(AcceptAll(), &sink);
//     graph->AddFilter(src, L"Source");
//     graph->AddFilter(sink, L"Sink");
//     graph->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0));
//     ... run the graph, then look at renderer->Samples() ...
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "dshow/streams.h"

// The n-th pin of one direction (counted in enumeration order), or NULL.
CComPtr<IPin> PinOf(IBaseFilter* filter, PIN_DIRECTION dir, int n);

// An uncompressed video type with a VIDEOINFOHEADER: the subtype, the size (a negative height is
// a top-down frame), the bits per pixel (for YUV types the format's own: 16 for YUY2, 12 for
// I420) and the frame duration.
CMediaType VideoType(const GUID& subtype, int width, int height, WORD bitCount,
                     REFERENCE_TIME avgTimePerFrame = 400000);
// 16-bit PCM with a WAVEFORMATEX.
CMediaType PcmType(int sampleRate, int channels);

// How one TestSource pin behaves.
struct TestStreamConfig {
    // What the pin offers and accepts (VideoType(RGB32, 16, 16, 32) when left empty).
    CMediaType mediaType;
    // Samples before the end of the stream; -1: an endless stream.
    int sampleCount = 10;
    // The allocator's buffers: their number and size (0: the type's sample size, else 4096).
    LONG bufferCount = 1;
    LONG bufferSize = 0;
    // Each sample k is stamped k * duration to (k + 1) * duration and marked a sync point.
    REFERENCE_TIME sampleDuration = 400000;
    // Fills sample k (data and actual length) and answers S_OK to deliver it, S_FALSE to end
    // the stream or a failure. The default fills every byte with the low byte of k.
    std::function<HRESULT(IMediaSample* sample, int k)> fill;
    // What FillBuffer answers once sampleCount samples are out: S_FALSE ends the stream, a
    // failure aborts it.
    HRESULT endResult = S_FALSE;
};

class TestSourceStream : public CSourceStream {
  public:
    TestSourceStream(HRESULT* phr, CSource* filter, LPCWSTR name, TestStreamConfig config);

    // Samples filled so far.
    int Filled() const;
    // The answer of every delivery, in order.
    std::vector<HRESULT> DeliverResults() const;
    // How often the pin asked for an empty sample, and whether it is waiting for one now.
    int BufferRequests() const;
    bool WaitingForBuffer() const;
    // Waits until n samples are filled (false on time-out).
    bool WaitForFilled(int n, int timeoutMs) const;
    // Waits until the pin has asked for an empty sample n times and is waiting for it.
    bool WaitForBufferWait(int n, int timeoutMs) const;

  protected:
    HRESULT FillBuffer(IMediaSample* pSample) override;
    HRESULT GetMediaType(CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                              DWORD dwFlags) override;
    HRESULT Deliver(IMediaSample* pSample) override;

  private:
    TestStreamConfig m_config;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    int m_filled = 0;
    int m_requests = 0;
    bool m_waiting = false;
    std::vector<HRESULT> m_results;
};

class TestSource : public CSource {
  public:
    // One output pin per configuration, named "Out0", "Out1", ...
    static TestSource* Create(std::vector<TestStreamConfig> streams, IBaseFilter** ppFilter);
    TestSourceStream* Stream(int n) { return static_cast<TestSourceStream*>(GetPin(n)); }

  private:
    TestSource();
};

class TestTransform : public CTransformFilter {
  public:
    // decide(k) answers for input sample k: S_OK copies and delivers it (the default), S_FALSE
    // drops it, a failure goes upstream. The output type is the input type.
    static TestTransform* Create(IBaseFilter** ppFilter, std::function<HRESULT(int k)> decide = {});

    int Transformed() const { return m_transformed; }
    int EndOfStreamCalls() const { return m_eos; }

    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProp) override;
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
    HRESULT EndOfStream() override;

  private:
    explicit TestTransform(std::function<HRESULT(int)> decide);
    std::function<HRESULT(int)> m_decide;
    std::atomic<int> m_transformed{0};
    std::atomic<int> m_eos{0};
};

// What a CapturingRenderer keeps of each sample.
struct CapturedSample {
    std::vector<BYTE> data;
    HRESULT timeResult; // GetTime's answer
    REFERENCE_TIME start, stop;
    bool syncPoint, discontinuity, preroll;
};

// Type choices for CapturingRenderer.
std::function<bool(const CMediaType&)> AcceptAll();
std::function<bool(const CMediaType&)> AcceptOnly(const GUID& majortype, const GUID& subtype);

class CapturingRenderer : public CBaseRenderer {
  public:
    static CapturingRenderer* Create(std::function<bool(const CMediaType&)> accept, IBaseFilter** ppFilter);

    std::vector<CapturedSample> Samples() const;
    size_t SampleCount() const;
    int EndOfStreamCount() const;
    // The type of the connection.
    CMediaType ConnectedType();
    bool WaitForSamples(size_t n, int timeoutMs) const;
    bool WaitForEndOfStream(int timeoutMs) const;

    // While holding, each rendered sample keeps a reference here until ReleaseHeld.
    void HoldSamples(bool hold);
    void ReleaseHeld();
    // A failure makes DoRenderSample answer it instead of keeping the sample.
    void SetRenderResult(HRESULT hr) { m_renderResult = hr; }

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
    HRESULT EndOfStream() override;

  private:
    explicit CapturingRenderer(std::function<bool(const CMediaType&)> accept);
    ~CapturingRenderer() override;
    std::function<bool(const CMediaType&)> m_accept;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<CapturedSample> m_samples;
    std::vector<IMediaSample*> m_held;
    bool m_hold = false;
    int m_eos = 0;
    std::atomic<HRESULT> m_renderResult{S_OK};
};
