// SilenceSourceAudioFilter: its one type, the silence and the times of each sample, and the end
// of its stream once the end-of-video event is set.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Filters/SilenceSourceAudioFilter.h"
#include "Filters/VideoEndEvent.h"
#include "support/graph_helpers.h"
#include "support/silence_recorder.h"
#include "support/test_filters.h"

namespace {

// Checks around each test that no event opens under VideoEndEventName. A named event exists for as
// long as some handle to it is open, so a handle left behind by a test makes TearDown fail, and
// one left from before stops the test in SetUp. The objects of a test body are gone by the time
// TearDown runs, so their handles must be closed by then.
class SilenceSource : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr); }
    void TearDown() override { EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr); }
};

// The returned pointer owns the filter. The one stored through raw holds no reference and is good
// only while some other reference keeps the filter alive.
CComPtr<IBaseFilter> MakeSilence(SilenceSourceAudioFilter** raw = nullptr) {
    CComPtr<IBaseFilter> filter;
    EXPECT_EQ(CreateSilenceSourceFilter(reinterpret_cast<void**>(&filter)), S_OK);
    if (raw) *raw = static_cast<SilenceSourceAudioFilter*>(filter.p);
    return filter;
}

// Derives the block size and byte rate from the other values: two 8-bit channels at 8000 give
// blocks of 2 bytes and 16000 bytes per second.
CMediaType Pcm(WORD channels, WORD bits, DWORD rate) {
    WAVEFORMATEX wfx = {WAVE_FORMAT_PCM,           channels, rate, rate * channels * bits / 8,
                        WORD(channels * bits / 8), bits,     0};
    CMediaType mt;
    CreateAudioMediaType(&wfx, &mt, TRUE);
    return mt;
}

// The silence source joined to a recorder.
struct SilenceChain {
    // The source joins the graph before the event is asked for, and the handle is taken before any
    // test can run the graph or set the event.
    SilenceChain() {
        silence = MakeSilence(&filter);
        recorder = SilenceRecorder::Create(&sink);
        EXPECT_EQ(g.Add(silence, L"Silence Audio Source Filter"), S_OK);
        wait = CreateVideoEndEvent(g.builder); // the event of the graph the source joined
        EXPECT_EQ(g.Add(sink, L"Recorder"), S_OK);
        EXPECT_EQ(g.Join(silence, 0, sink, 0), S_OK);
    }
    // Runs before the members are destroyed, so the test's handle closes first and the filter's
    // own goes with the filter. The pointers to the filters are then released before the graph, as
    // members are destroyed in reverse order.
    ~SilenceChain() { CloseHandle(wait); }
    HANDLE wait; // the test's own handle of the event
    TestGraph g;
    CComPtr<IBaseFilter> silence, sink;
    // Both raw pointers borrow from silence and sink above and hold no reference.
    SilenceSourceAudioFilter* filter = nullptr;
    SilenceRecorder* recorder = nullptr;
};

TEST_F(SilenceSource, NamesClassAndPin) {
    SilenceSourceAudioFilter* raw = nullptr;
    CComPtr<IBaseFilter> filter = MakeSilence(&raw);
    EXPECT_EQ(std::wstring(raw->GetObjectName()), L"SilenceSourceAudioFilter");
    CLSID clsid;
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_SilenceSourceAudioFilter);
    EXPECT_EQ(raw->GetPinCount(), 1);
    CComPtr<IPin> pin = PinOf(filter, PINDIR_OUTPUT, 0);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(PinOf(filter, PINDIR_OUTPUT, 1), nullptr);
    EXPECT_EQ(PinOf(filter, PINDIR_INPUT, 0), nullptr);
    PIN_INFO info = {};
    pin->QueryPinInfo(&info);
    // QueryPinInfo hands out a reference with pFilter. Without this release the filter would never
    // be destroyed.
    info.pFilter->Release();
    EXPECT_EQ(std::wstring(info.achName), L"SourceAudioFilter Out");
    EXPECT_EQ(raw->NonDelegatingQueryInterface(IID_IBaseFilter, nullptr), E_POINTER);
    EXPECT_EQ(CreateSilenceSourceFilter(nullptr), E_POINTER);
}

TEST_F(SilenceSource, OffersAndAcceptsOnlyEightBitMonoAt8000) {
    SilenceSourceAudioFilter* raw = nullptr;
    CComPtr<IBaseFilter> filter = MakeSilence(&raw);
    CMediaType mt;
    ASSERT_EQ(raw->Pin()->GetMediaType(&mt), S_OK);
    EXPECT_EQ(*mt.Type(), MEDIATYPE_Audio);
    EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_PCM);
    EXPECT_EQ(*mt.FormatType(), FORMAT_WaveFormatEx);
    // The size of a whole WAVEFORMATEX, its cbSize field included.
    ASSERT_EQ(mt.FormatLength(), 18u);
    EXPECT_TRUE(mt.IsFixedSize());
    EXPECT_FALSE(mt.IsTemporalCompressed());
    EXPECT_EQ(mt.GetSampleSize(), 1u);
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt.Format());
    EXPECT_EQ(wfx->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wfx->nChannels, 1);
    EXPECT_EQ(wfx->nSamplesPerSec, 8000u);
    EXPECT_EQ(wfx->nAvgBytesPerSec, 8000u);
    EXPECT_EQ(wfx->nBlockAlign, 1);
    EXPECT_EQ(wfx->wBitsPerSample, 8);
    EXPECT_EQ(wfx->cbSize, 0);
    EXPECT_EQ(raw->Pin()->GetMediaType(nullptr), E_POINTER);

    CComPtr<IPin> pin = PinOf(filter, PINDIR_OUTPUT, 0);
    // Each refused type differs from the accepted one in a single choice: sample size, channels or
    // rate.
    const struct {
        CMediaType type;
        HRESULT expected;
    } cases[] = {{Pcm(1, 8, 8000), S_OK},
                 {Pcm(1, 16, 8000), S_FALSE},
                 {Pcm(2, 8, 8000), S_FALSE},
                 {Pcm(1, 8, 44100), S_FALSE}};
    for (const auto& c : cases)
        EXPECT_EQ(pin->QueryAccept(&c.type), c.expected);
    CComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(pin->EnumMediaTypes(&types), S_OK);
    // Two types are asked for and one comes back, which shows that the list ends there. The caller
    // owns what it is given, so the one entry is freed below.
    AM_MEDIA_TYPE* offered[2] = {};
    ULONG got = 0;
    types->Next(2, offered, &got);
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(CMediaType(*offered[0]), Pcm(1, 8, 8000));
    DeleteMediaType(offered[0]);
}

// An allocator that grants a buffer size of its own choosing, or fails.
class GrantingAllocator : public CMemAllocator {
  public:
    GrantingAllocator(LONG grant, HRESULT failure)
        : CMemAllocator(L"Granting", nullptr, nullptr), m_grant(grant), m_failure(failure) {}
    // Notes the request before it can fail, so the test can read it in the failing case too.
    // Otherwise the base class gets a copy with the size replaced, and reports that size through
    // pActual.
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override {
        m_asked = *pRequest;
        if (FAILED(m_failure)) return m_failure;
        ALLOCATOR_PROPERTIES granted = *pRequest;
        granted.cbBuffer = m_grant;
        return CMemAllocator::SetProperties(&granted, pActual);
    }
    ALLOCATOR_PROPERTIES m_asked = {};

  private:
    LONG m_grant;
    HRESULT m_failure;
};

// A grant of 16383 is refused with E_FAIL although SetProperties succeeded, while a larger one is
// accepted. An error from the allocator itself comes back unchanged.
TEST_F(SilenceSource, AsksForOneBufferOf16384BytesAndRefusesLess) {
    SilenceSourceAudioFilter* raw = nullptr;
    CComPtr<IBaseFilter> filter = MakeSilence(&raw);
    CBaseOutputPin* pin = raw->Pin();
    const struct {
        LONG grant;
        HRESULT failure;
        HRESULT expected;
    } cases[] = {{16384, S_OK, S_OK},
                 {32768, S_OK, S_OK},
                 {16383, S_OK, E_FAIL},
                 {1024, S_OK, E_FAIL},
                 {16384, E_OUTOFMEMORY, E_OUTOFMEMORY}};
    for (const auto& c : cases) {
        // The allocator starts with no references, so the CComPtr below becomes its owner.
        // granting stays valid until the end of the pass and gives access to m_asked.
        auto* granting = new GrantingAllocator(c.grant, c.failure);
        CComPtr<IMemAllocator> allocator(granting);
        // Alignment and prefix stay as they were asked for.
        ALLOCATOR_PROPERTIES request = {4, 100, 16, 8};
        EXPECT_EQ(pin->DecideBufferSize(allocator, &request), c.expected) << c.grant;
        EXPECT_EQ(granting->m_asked.cBuffers, 1);
        EXPECT_EQ(granting->m_asked.cbBuffer, 16384);
        EXPECT_EQ(granting->m_asked.cbAlign, 16);
        EXPECT_EQ(granting->m_asked.cbPrefix, 8);
        EXPECT_EQ(pin->DecideBufferSize(nullptr, &request), E_POINTER);
        EXPECT_EQ(pin->DecideBufferSize(allocator, nullptr), E_POINTER);
    }
}

// Samples filled by hand on a connected pin: every byte silent, the times of the table.
TEST_F(SilenceSource, EachSampleIsSilenceStampedAfterTheLast) {
    // At 8000 bytes per second 16384 bytes last 2.048 s, which is 20480000 units; 1000 bytes last
    // 0.125 s, or 1250000.
    const struct {
        LONG size;
        REFERENCE_TIME duration; // of one sample, 100-ns units
    } buffers[] = {{16384, 20480000}, {32768, 40960000}, {1000, 1250000}};
    for (const auto& b : buffers) {
        // A new chain for each size, so that the stream's position starts from zero. The graph is
        // never run: FillBuffer is called from the test's own thread.
        SilenceChain chain;
        SamplePool pool(1, b.size);
        for (int k = 0; k < 3; ++k) {
            // The bytes and the two flags below are set to wrong values on purpose, so the checks
            // pass only if FillBuffer overwrites them.
            CComPtr<IMediaSample> sample = pool.Sample(std::vector<uint8_t>(b.size, 0x11), true);
            sample->SetDiscontinuity(TRUE);
            sample->SetPreroll(TRUE);
            ASSERT_EQ(chain.filter->Pin()->FillBuffer(sample), S_OK);
            BYTE* p = nullptr;
            sample->GetPointer(&p);
            ASSERT_EQ(sample->GetActualDataLength(), b.size);
            // 0x80 is the midpoint of unsigned 8-bit PCM, and therefore silence.
            EXPECT_EQ(std::vector<BYTE>(p, p + b.size), std::vector<BYTE>(b.size, 0x80));
            REFERENCE_TIME start = 0, stop = 0;
            ASSERT_EQ(sample->GetTime(&start, &stop), S_OK);
            // Each sample starts one unit after the last one stopped: with 16384 bytes the second
            // runs from 20480001 to 40960001. Media times count bytes in the same way, from 16385
            // to 32769.
            EXPECT_EQ(start, k * (b.duration + 1)) << b.size << " " << k;
            EXPECT_EQ(stop, k * (b.duration + 1) + b.duration);
            LONGLONG mstart = 0, mstop = 0;
            ASSERT_EQ(sample->GetMediaTime(&mstart, &mstop), S_OK);
            EXPECT_EQ(mstart, k * (b.size + 1));
            EXPECT_EQ(mstop, k * (b.size + 1) + b.size);
            EXPECT_EQ(sample->IsDiscontinuity() == S_OK, k == 0);
            EXPECT_EQ(sample->IsSyncPoint() == S_OK, k == 0);
            EXPECT_NE(sample->IsPreroll(), S_OK);
        }
        // Once the video has ended the sample in hand is not handed out.
        SetEvent(chain.wait);
        CComPtr<IMediaSample> last = pool.Sample({}, false);
        // S_FALSE is how a source pin's FillBuffer tells its streaming thread that the stream is
        // over.
        EXPECT_EQ(chain.filter->Pin()->FillBuffer(last), S_FALSE);
        EXPECT_EQ(chain.filter->Pin()->FillBuffer(nullptr), E_POINTER);
    }
}

TEST_F(SilenceSource, RunsUntilTheEventIsSetThenEndsOnce) {
    SilenceChain chain;
    ASSERT_EQ(chain.g.control->Run(), S_OK);
    ASSERT_TRUE(chain.recorder->WaitForSamples(3, 10000));
    EXPECT_EQ(chain.recorder->EndOfStreamCount(), 0);
    const size_t before = chain.recorder->SampleCount();
    SetEvent(chain.wait);
    LONG code = 0;
    ASSERT_EQ(chain.g.events->WaitForCompletion(5000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(chain.recorder->EndOfStreamCount(), 1);
    // The pin polls before every sample: at most the one already filled follows the event.
    const auto samples = chain.recorder->Samples();
    // One of the two extra samples may arrive between reading the count and setting the event, the
    // other is the one already filled.
    EXPECT_LE(samples.size(), before + 2);
    for (size_t k = 0; k < samples.size(); ++k) {
        const auto& s = samples[k];
        EXPECT_TRUE(s.allSilent);
        EXPECT_EQ(s.length, 16384);
        // The step is the duration of 20480000 plus 1, so the third sample starts at 40960002.
        EXPECT_EQ(s.start, REFERENCE_TIME(k) * 20480001);
        EXPECT_EQ(s.stop, REFERENCE_TIME(k) * 20480001 + 20480000);
        EXPECT_EQ(s.mediaStart, LONGLONG(k) * 16385);
        EXPECT_EQ(s.mediaStop, LONGLONG(k) * 16385 + 16384);
        EXPECT_EQ(s.discontinuity, k == 0);
        EXPECT_EQ(s.syncPoint, k == 0);
        EXPECT_TRUE(s.comReady);
    }
    EXPECT_EQ(chain.g.control->Stop(), S_OK);
    for (LONG event : chain.g.DrainEvents())
        EXPECT_NE(event, EC_ERRORABORT);
}

// The event is checked before the first sample as well, so none is delivered. The end of the
// stream must still be, or the graph would never complete.
TEST_F(SilenceSource, AnEventAlreadySetEndsTheStreamWithoutASample) {
    SilenceChain chain;
    SetEvent(chain.wait);
    EXPECT_EQ(chain.g.RunToCompletion(5000), EC_COMPLETE);
    EXPECT_EQ(chain.recorder->SampleCount(), 0u);
    EXPECT_EQ(chain.recorder->EndOfStreamCount(), 1);
}

TEST_F(SilenceSource, ALaterRunStartsItsStreamAgainAtZero) {
    SilenceChain chain;
    for (int run = 0; run < 3; ++run) {
        // Left set by the pass before, the event would end this run before its first sample.
        ResetEvent(chain.wait);
        // Drops the samples of the earlier run, so that samples[0] is the first of this one.
        chain.recorder->Clear();
        ASSERT_EQ(chain.g.control->Run(), S_OK);
        ASSERT_TRUE(chain.recorder->WaitForSamples(2, 10000)) << "run " << run;
        SetEvent(chain.wait);
        LONG code = 0;
        ASSERT_EQ(chain.g.events->WaitForCompletion(5000, &code), S_OK);
        const auto samples = chain.recorder->Samples();
        ASSERT_GE(samples.size(), 2u);
        EXPECT_EQ(samples[0].start, 0);
        EXPECT_EQ(samples[0].mediaStart, 0);
        EXPECT_TRUE(samples[0].discontinuity);
        EXPECT_EQ(samples[1].start, 20480001);
        // The graph stays in its running state after completion, so it has to be stopped before
        // the next Run can start the stream afresh.
        ASSERT_EQ(chain.g.control->Stop(), S_OK);
    }
}

// The event is never set here, so Stop alone has to end the streaming thread, promptly and without
// an end of stream. Stopping does not close the filter's event handle, which is still there to be
// read afterwards.
TEST_F(SilenceSource, AStopBeforeTheVideoEndsKeepsTheHandleUntilTheFilterGoes) {
    SilenceChain chain;
    ASSERT_EQ(chain.g.control->Run(), S_OK);
    ASSERT_TRUE(chain.recorder->WaitForSamples(2, 10000));
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(chain.g.control->Stop(), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(chain.recorder->EndOfStreamCount(), 0);
    EXPECT_NE(chain.filter->Pin()->EventHandle(), nullptr);
    // The fixture checks that destroying the chain closes the last handle.
}

} // namespace
