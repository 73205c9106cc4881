// Per-sample cost of the graph machinery: a source, a copying transform and a renderer on the
// source's streaming thread, from GetBuffer to the renderer and back to the pool.
#include <benchmark/benchmark.h>

#include <cstring>

#include "dshow/streams.h"

namespace {

// Each iteration also pays for starting and stopping the graph; this many samples spread that cost
// thin.
constexpr int kSamples = 20000;

// Sends kSamples samples of m_size bytes per run, then ends the stream. It writes one byte of
// each, so the source's own cost does not grow with the sample size.
class BenchStream : public CSourceStream {
  public:
    BenchStream(HRESULT* phr, CSource* f, LONG size)
        : CSourceStream(L"BenchStream", phr, f, L"Out"), m_size(size) {}

  protected:
    HRESULT OnThreadCreate() override {
        // Each Run starts a new streaming thread; without this reset the second iteration would
        // find m_next at kSamples and end at once.
        m_next = 0;
        return S_OK;
    }
    HRESULT GetMediaType(CMediaType* pmt) override {
        pmt->InitMediaType();
        pmt->SetType(&MEDIATYPE_Stream);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override {
        ALLOCATOR_PROPERTIES want = *pRequest, actual;
        // With a single buffer, GetBuffer waits until the previous sample has been released, so
        // each sample is back in the pool before the next is filled.
        want.cBuffers = 1;
        want.cbBuffer = m_size;
        return pAlloc->SetProperties(&want, &actual);
    }
    HRESULT FillBuffer(IMediaSample* pSample) override {
        // S_FALSE makes the base class send the end of stream, which is what lets
        // WaitForCompletion return.
        if (m_next == kSamples) return S_FALSE;
        // The LL suffix matters: the last start, 19999 * 400000 = 7999600000, does not fit in 32
        // bits.
        REFERENCE_TIME start = m_next * 400000LL, stop = start + 400000;
        pSample->SetTime(&start, &stop);
        BYTE* p;
        pSample->GetPointer(&p);
        p[0] = BYTE(m_next++);
        return pSample->SetActualDataLength(m_size);
    }

  private:
    LONG m_size;
    int m_next = 0;
};

class BenchTransform : public CTransformFilter {
  public:
    BenchTransform() : CTransformFilter(L"BenchTransform", nullptr, GUID_NULL) {}
    HRESULT CheckInputType(const CMediaType*) override { return S_OK; }
    HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
    HRESULT GetMediaType(int i, CMediaType* pmt) override {
        if (i > 0) return VFW_S_NO_MORE_ITEMS;
        // The output offers just the type its input was connected with, so the input pin has to be
        // connected first.
        return pmt->Set(m_pInput->CurrentMediaType());
    }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProp) override {
        ALLOCATOR_PROPERTIES in, actual;
        m_pInput->PeekAllocator()->GetProperties(&in);
        ALLOCATOR_PROPERTIES want = *pProp;
        want.cBuffers = 1;
        // Transform copies whole samples, so an output buffer must hold as much as an input
        // buffer.
        want.cbBuffer = in.cbBuffer;
        return pAlloc->SetProperties(&want, &actual);
    }
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override {
        BYTE *src, *dst;
        pIn->GetPointer(&src);
        pOut->GetPointer(&dst);
        LONG n = pIn->GetActualDataLength();
        std::memcpy(dst, src, size_t(n));
        return pOut->SetActualDataLength(n);
    }
};

class BenchRenderer : public CBaseRenderer {
  public:
    BenchRenderer() : CBaseRenderer(GUID_NULL, L"BenchRenderer", nullptr, nullptr) {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT DoRenderSample(IMediaSample* s) override {
        BYTE* p;
        s->GetPointer(&p);
        benchmark::DoNotOptimize(p[0]);
        return S_OK;
    }
};

template <class F> CComPtr<IBaseFilter> filterOf(F* f) {
    CComPtr<IBaseFilter> out;
    // A new filter object has no references yet; this query takes the first one, and the filter
    // lives as long as such references do.
    f->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&out));
    return out;
}

CComPtr<IPin> pin(IBaseFilter* f, int n) {
    CComPtr<IEnumPins> e;
    f->EnumPins(&e);
    CComPtr<IPin> p;
    e->Skip(ULONG(n));
    e->Next(1, &p, nullptr);
    return p;
}

void BM_SourceTransformRenderer(benchmark::State& state) {
    const LONG size = LONG(state.range(0));
    CComPtr<IGraphBuilder> graph;
    graph.CoCreateInstance(CLSID_FilterGraph);
    auto* source = new CSource(L"BenchSource", nullptr, GUID_NULL);
    HRESULT hr = S_OK;
    // The stream adds itself to source, which owns it from here on, so the pointer is not kept.
    new BenchStream(&hr, source, size);
    CComPtr<IBaseFilter> src = filterOf(source), xform = filterOf(new BenchTransform()),
                         sink = filterOf(new BenchRenderer());
    graph->AddFilter(src, L"Source");
    graph->AddFilter(xform, L"Transform");
    graph->AddFilter(sink, L"Renderer");
    // The order matters: the transform's output type and buffer size are read from its connected
    // input.
    if (graph->ConnectDirect(pin(src, 0), pin(xform, 0), nullptr) != S_OK ||
        graph->ConnectDirect(pin(xform, 1), pin(sink, 0), nullptr) != S_OK) {
        state.SkipWithError("connection failed");
        return;
    }
    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    for (auto _ : state) {
        control->Run();
        LONG code = 0;
        events->WaitForCompletion(INFINITE, &code);
        control->Stop();
        if (code != EC_COMPLETE) state.SkipWithError("graph did not complete");
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    // An inverted rate is seconds per sample: 10 iterations in 2 s are 200000 samples, or 10
    // microseconds each.
    state.counters["per_sample"] = benchmark::Counter(
        double(state.iterations()) * kSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Sample sizes: a tiny sample shows the machinery alone; a 320 x 240 RGB32 frame adds its copy.
BENCHMARK(BM_SourceTransformRenderer)
    ->Arg(64)
    ->Arg(320 * 240 * 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
