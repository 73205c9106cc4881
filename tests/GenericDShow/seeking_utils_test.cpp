// Frame stepping by seeking, the duration as text, and whether a graph steps frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "GenericDShow/CommonUtils/SeekingUtils.h"
#include "dshow/framestep.h"
#include "support/frame_source.h"
#include "support/test_filters.h"

namespace {

// A seeking object that answers as a test sets it and remembers the seeks it was asked for.
class FakeSeeking : public CUnknown, public IMediaSeeking {
  public:
    // The object lives on the stack. A first reference of its own keeps AddRef and Release pairs
    // from bringing the count to 0, at which CUnknown would delete it.
    FakeSeeking() : CUnknown(L"FakeSeeking", nullptr) { NonDelegatingAddRef(); }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    bool frames = false;   // TIME_FORMAT_FRAME can be set
    bool mediaTime = true; // TIME_FORMAT_MEDIA_TIME is supported
    HRESULT durationResult = S_OK;
    LONGLONG duration = 0; // media time
    LONGLONG current = 0;  // in the format in use
    GUID format = TIME_FORMAT_MEDIA_TIME;
    int seeks = 0;
    LONGLONG seekTo = -1;
    // Markers that differ from the flags the test expects, so a value that was never passed is
    // noticed; stopGiven starts as true for the same reason.
    DWORD seekFlags = 0xFFFF, stopFlags = 0xFFFF;
    bool stopGiven = true;

    HRESULT GetCapabilities(DWORD*) override { return E_NOTIMPL; }
    HRESULT CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
    HRESULT IsFormatSupported(const GUID* f) override {
        if (*f == TIME_FORMAT_MEDIA_TIME) return mediaTime ? S_OK : S_FALSE;
        return *f == TIME_FORMAT_FRAME && frames ? S_OK : S_FALSE;
    }
    HRESULT QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
    HRESULT GetTimeFormat(GUID* f) override {
        *f = format;
        return S_OK;
    }
    HRESULT IsUsingTimeFormat(const GUID* f) override { return *f == format ? S_OK : S_FALSE; }
    HRESULT SetTimeFormat(const GUID* f) override {
        // S_FALSE is a success code too, so the answer is compared with S_OK. A refused format
        // leaves the current one in place.
        if (IsFormatSupported(f) != S_OK) return E_INVALIDARG;
        format = *f;
        return S_OK;
    }
    HRESULT GetDuration(LONGLONG* p) override {
        if (FAILED(durationResult)) return durationResult;
        *p = duration;
        return S_OK;
    }
    HRESULT GetStopPosition(LONGLONG*) override { return E_NOTIMPL; }
    HRESULT GetCurrentPosition(LONGLONG* p) override {
        *p = current;
        return S_OK;
    }
    HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
    HRESULT SetPositions(LONGLONG* pCurrent, DWORD cf, LONGLONG* pStop, DWORD sf) override {
        ++seeks;
        // A missing position is recorded as -1, since there is nothing to read through the
        // pointer.
        seekTo = pCurrent ? *pCurrent : -1;
        seekFlags = cf;
        stopFlags = sf;
        stopGiven = pStop != nullptr;
        return S_OK;
    }
    HRESULT GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetRate(double) override { return E_NOTIMPL; }
    HRESULT GetRate(double*) override { return E_NOTIMPL; }
    HRESULT GetPreroll(LONGLONG*) override { return E_NOTIMPL; }
};

// --- AdvanceOneFrame ------------------------------------------------------------------------

struct AdvanceCase {
    const char* label;
    bool frames;
    LONGLONG current;
    // Matters only where the frame format cannot be set; the same holds for the frame number below
    // it.
    double fps;
    int frame;
    HRESULT hr;
    LONGLONG target; // kNoSeek: no seek
};
// Targets can be negative, as with a negative rate, so the smallest 64-bit value marks a refusal
// instead of -1.
constexpr LONGLONG kNoSeek = std::numeric_limits<LONGLONG>::min();
// Cases print as their labels.
void PrintTo(const AdvanceCase& c, std::ostream* os) {
    *os << c.label;
}

class AdvanceOneFrame : public testing::TestWithParam<AdvanceCase> {};

TEST_P(AdvanceOneFrame, SeeksToTheNextFrameOrTheMiddleOfTheGivenOne) {
    const AdvanceCase& c = GetParam();
    FakeSeeking ms;
    ms.frames = c.frames;
    ms.current = c.current;
    EXPECT_EQ(Dsh::AdvanceOneFrame(&ms, c.fps, c.frame), c.hr);
    // A refused call must not seek at all, and a good one seeks exactly once.
    EXPECT_EQ(ms.seeks, c.target == kNoSeek ? 0 : 1);
    if (c.target == kNoSeek) return;
    EXPECT_EQ(ms.seekTo, c.target);
    EXPECT_EQ(ms.seekFlags, DWORD(AM_SEEKING_AbsolutePositioning));
    EXPECT_EQ(ms.stopFlags, DWORD(AM_SEEKING_NoPositioning));
    // The flag for no positioning goes together with a null stop pointer, so the stop position is
    // left alone.
    EXPECT_FALSE(ms.stopGiven);
    // Frames stay the format where they could be set.
    EXPECT_EQ(ms.format == TIME_FORMAT_FRAME, c.frames);
}

// In frames the target is the current position plus one: 41 gives 42, and frame 7 is ignored. In
// media time it is the middle of the given frame, in units of 100 ns: at 25 fps a frame lasts
// 400000, so frame 10 gives 4000000 + 200000 = 4200000. Frame 1 at 29.97 fps gives 1.5 times about
// 333667, cut to 500500.
INSTANTIATE_TEST_SUITE_P(
    Seeks, AdvanceOneFrame,
    testing::Values(
        AdvanceCase{"frames_one_past_the_current", true, 41, 25.0, 7, S_OK, 42},
        AdvanceCase{"frames_ignore_a_zero_rate", true, 0, 0.0, 0, S_OK, 1},
        AdvanceCase{"frame_10_at_25_fps", false, 0, 25.0, 10, S_OK, 4200000},
        AdvanceCase{"frame_1_at_29_97_fps", false, 0, 29.97, 1, S_OK, 500500},
        AdvanceCase{"frame_0_at_25_fps", false, 0, 25.0, 0, S_OK, 200000},
        AdvanceCase{"zero_rate_is_refused", false, 0, 0.0, 3, E_INVALIDARG, kNoSeek},
        AdvanceCase{"nan_rate_is_refused", false, 0, std::nan(""), 3, E_INVALIDARG, kNoSeek},
        AdvanceCase{"infinite_rate_is_refused", false, 0, HUGE_VAL, 3, E_INVALIDARG, kNoSeek},
        // 2^31 frames at a rate so small that the time passes 64 bits
        AdvanceCase{"time_past_64_bits_is_refused", false, 0, 1e-6, 2147483647, E_INVALIDARG, kNoSeek},
        // a negative rate is no division by zero: the time before the start is the
        // seeking object's to judge
        AdvanceCase{"negative_rate_seeks_before_the_start", false, 0, -25.0, 3, S_OK, -1200000 - 200000}),
    [](const testing::TestParamInfo<AdvanceCase>& i) { return std::string(i.param.label); });

TEST(AdvanceOneFrameArguments, WithoutASeekingObject) {
    EXPECT_EQ(Dsh::AdvanceOneFrame(nullptr, 25.0, 1), E_POINTER);
}

// --- FormatDurationText ---------------------------------------------------------------------

struct DurationCase {
    const char* label;
    // In units of 100 ns, so 10000 make a millisecond.
    LONGLONG duration;
    bool mediaTime;
    HRESULT durationResult;
    HRESULT hr;
    const wchar_t* text;
};
// Cases print as their labels.
void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << c.label;
}

class DurationText : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, MinutesSecondsAndMilliseconds) {
    const DurationCase& c = GetParam();
    // Each row runs once with media time in use and once with frames, because the duration has to
    // be read in media time whatever the caller had set.
    for (bool startInFrames : {false, true}) {
        FakeSeeking ms;
        ms.frames = true;
        ms.mediaTime = c.mediaTime;
        ms.duration = c.duration;
        ms.durationResult = c.durationResult;
        if (startInFrames) ms.format = TIME_FORMAT_FRAME;
        // One character more than the helper may use. The # in it must survive, or the text ran
        // past its buffer.
        wchar_t text[Dsh::kDurationTextChars + 1];
        text[Dsh::kDurationTextChars] = L'#';
        EXPECT_EQ(Dsh::FormatDurationText(&ms, text), c.hr);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(text[Dsh::kDurationTextChars], L'#');
        // The caller's format comes back after a successful reading.
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(ms.format == TIME_FORMAT_FRAME, startInFrames);
        }
    }
}

// 905000000 units are 90.5 seconds, hence 01m:30.500s. Fractions of a millisecond are dropped, so
// 9999 gives zero. Minutes never turn into hours and take as many digits as they need: 125 minutes
// stay 125, and the largest 64-bit value needs eleven digits. A failed reading still writes the
// placeholder text.
INSTANTIATE_TEST_SUITE_P(
    Texts, DurationText,
    testing::Values(
        DurationCase{"ninety_and_a_half_seconds", 905000000, true, S_OK, S_OK, L"01m:30.500s"},
        DurationCase{"ten_minutes", 6000000000, true, S_OK, S_OK, L"10m:00.000s"},
        DurationCase{"a_hundred_and_twenty_five_minutes", 75000000000, true, S_OK, S_OK, L"125m:00.000s"},
        DurationCase{"under_a_millisecond", 9999, true, S_OK, S_OK, L"00m:00.000s"},
        DurationCase{"the_longest_duration", 0x7FFFFFFFFFFFFFFF, true, S_OK, S_OK, L"15372286728m:05.477s"},
        DurationCase{"no_media_time", 905000000, false, S_OK, E_NOINTERFACE, L"<00:00.000>"},
        DurationCase{"duration_fails", 905000000, true, E_NOTIMPL, E_NOTIMPL, L"<00:00.000>"}),
    [](const testing::TestParamInfo<DurationCase>& i) { return std::string(i.param.label); });

TEST(DurationTextArguments, MissingArguments) {
    FakeSeeking ms;
    wchar_t text[Dsh::kDurationTextChars] = L"untouched";
    // Without an object the buffer stays untouched. The same code for an object without media time
    // comes with the placeholder, so the code alone does not say whether text was written.
    EXPECT_EQ(Dsh::FormatDurationText(nullptr, text), E_NOINTERFACE);
    EXPECT_STREQ(text, L"untouched");
    EXPECT_EQ(Dsh::FormatDurationText(&ms, nullptr), E_POINTER);
}

// --- CanStepFrames --------------------------------------------------------------------------

// A filter that steps frames, answering CanStep as told.
class SteppingFilter : public CBaseFilter, public IVideoFrameStep {
  public:
    explicit SteppingFilter(HRESULT canStep)
        : CBaseFilter(L"Stepper", nullptr, &m_lock, GUID_NULL), m_canStep(canStep) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IVideoFrameStep) return GetInterface(static_cast<IVideoFrameStep*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }
    HRESULT Step(DWORD frames, IUnknown*) override {
        // Adds up the frames, which lets a test see that a step asked of the graph arrived here.
        stepped += int(frames);
        return S_OK;
    }
    // The set answer is for stepping a single frame, where multiple is 0; asked about several
    // frames, the filter says no.
    HRESULT CanStep(LONG multiple, IUnknown*) override { return multiple ? S_FALSE : m_canStep; }
    HRESULT CancelStep() override { return S_OK; }
    int stepped = 0;

  private:
    CCritSec m_lock;
    HRESULT m_canStep;
};

struct StepCase {
    const char* label;
    bool stepper;
    HRESULT canStep;
    bool expected;
};
// Cases print as their labels.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.label;
}

class CanStepFrames : public testing::TestWithParam<StepCase> {};

TEST_P(CanStepFrames, OnlyWhereAFilterStepsOneFrame) {
    const StepCase& c = GetParam();
    CComPtr<IGraphBuilder> g;
    g.CoCreateInstance(CLSID_FilterGraph);
    CComPtr<IBaseFilter> plain, stepper;
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT}), &plain);
    g->AddFilter(plain, L"Plain");
    SteppingFilter* s = nullptr;
    if (c.stepper) {
        s = new SteppingFilter(c.canStep);
        // A new object starts with no references. This query adds the first, owned by stepper, and
        // s stays valid as long as stepper holds it.
        s->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&stepper));
        g->AddFilter(stepper, L"Stepper");
    }
    // S_FALSE from CanStep is a success code that means no, so a_filter_that_cannot_step_now must
    // come out as false.
    EXPECT_EQ(Dsh::CanStepFrames(CComQIPtr<IMediaControl>(g)), c.expected);
    if (c.expected) {
        CComQIPtr<IVideoFrameStep> step(g);
        // The graph passes the step on to its filter, so the interface reached through the graph
        // is the one that really steps.
        EXPECT_EQ(step->Step(2, nullptr), S_OK);
        EXPECT_EQ(s->stepped, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, CanStepFrames,
                         testing::Values(StepCase{"no_stepping_filter", false, S_OK, false},
                                         StepCase{"a_filter_that_steps", true, S_OK, true},
                                         StepCase{"a_filter_that_cannot_step_now", true, S_FALSE, false}),
                         [](const testing::TestParamInfo<StepCase>& i) {
                             return std::string(i.param.label);
                         });

TEST(CanStepFramesArguments, NoGraphOrAnObjectWithoutStepping) {
    EXPECT_FALSE(Dsh::CanStepFrames(nullptr));
    FakeSeeking ms;
    // FakeSeeking answers queries for seeking but not for stepping, and its lack of that interface
    // simply means false.
    EXPECT_FALSE(Dsh::CanStepFrames(&ms));
}

// --- Through the graph's own seeking ---------------------------------------------------------

TEST(GraphSeekingUtils, StepsFramesAndReadsTheDurationThroughTheGraph) {
    CComPtr<IGraphBuilder> g;
    g.CoCreateInstance(CLSID_FilterGraph);
    CComPtr<IBaseFilter> src;
    ASSERT_EQ(CreateFrameSource(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&src)), S_OK);
    g->AddFilter(src, L"Source");
    ASSERT_EQ(g->Render(PinOf(src, PINDIR_OUTPUT, 0)), S_OK);
    CComQIPtr<IMediaSeeking> ms(g);
    EXPECT_EQ(ms->IsFormatSupported(&TIME_FORMAT_FRAME), S_OK);

    EXPECT_EQ(Dsh::AdvanceOneFrame(ms, 25.0, 0), S_OK);
    // The second call passes frame 0 again and still moves on, because in frames the step starts
    // from the current position: 0, 1, then 2.
    EXPECT_EQ(Dsh::AdvanceOneFrame(ms, 25.0, 0), S_OK);
    EXPECT_EQ(ms->IsUsingTimeFormat(&TIME_FORMAT_FRAME), S_OK);
    LONGLONG pos = -1;
    EXPECT_EQ(ms->GetCurrentPosition(&pos), S_OK);
    EXPECT_EQ(pos, 2);

    wchar_t text[Dsh::kDurationTextChars];
    EXPECT_EQ(Dsh::FormatDurationText(ms, text), S_OK);
    EXPECT_STREQ(text, L"00m:02.000s"); // 50 frames at 25 per second
    // The duration was read in media time, and the frame format set by the stepping has to be in
    // use again afterwards.
    EXPECT_EQ(ms->IsUsingTimeFormat(&TIME_FORMAT_FRAME), S_OK);
    LONGLONG media = 0;
    EXPECT_EQ(ms->ConvertTimeFormat(&media, &TIME_FORMAT_MEDIA_TIME, 2, &TIME_FORMAT_FRAME), S_OK);
    EXPECT_EQ(media, 2 * kFrameSourceFrameTime);
}

TEST(GraphSeekingUtils, AfterARunInFramesThePositionIsTheLastRenderedFrame) {
    CComPtr<IGraphBuilder> g;
    g.CoCreateInstance(CLSID_FilterGraph);
    CComPtr<IBaseFilter> src;
    ASSERT_EQ(CreateFrameSource(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&src)), S_OK);
    g->AddFilter(src, L"Source");
    ASSERT_EQ(g->Render(PinOf(src, PINDIR_OUTPUT, 0)), S_OK);
    CComQIPtr<IMediaSeeking> ms(g);
    // The format is chosen before the run, since a running graph refuses to change it, as the
    // check after Run shows.
    ASSERT_EQ(ms->SetTimeFormat(&TIME_FORMAT_FRAME), S_OK);
    CComQIPtr<IMediaControl> control(g);
    CComQIPtr<IMediaEvent> events(g);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(ms->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), VFW_E_WRONG_STATE);
    LONG code = 0;
    // Waits at most ten seconds, so a graph that never completes fails the test instead of hanging
    // it.
    EXPECT_EQ(events->WaitForCompletion(10000, &code), S_OK);
    LONGLONG pos = -1;
    EXPECT_EQ(ms->GetCurrentPosition(&pos), S_OK);
    EXPECT_EQ(pos, kFrameSourceFrames);
    // Completion does not stop a graph; it keeps running until it is told to stop.
    control->Stop();
}

TEST(GraphSeekingUtils, AGraphWhoseSourceCannotAddressFramesSeeksInMediaTime) {
    CComPtr<IGraphBuilder> g;
    g.CoCreateInstance(CLSID_FilterGraph);
    CComPtr<IBaseFilter> src;
    TestSource::Create({TestStreamConfig{}}, &src);
    g->AddFilter(src, L"Source");
    ASSERT_EQ(g->Render(PinOf(src, PINDIR_OUTPUT, 0)), S_OK);
    CComQIPtr<IMediaSeeking> ms(g);
    // S_FALSE means unsupported but passes SUCCEEDED, so support has to be tested against S_OK.
    EXPECT_EQ(ms->IsFormatSupported(&TIME_FORMAT_FRAME), S_FALSE);
    EXPECT_EQ(ms->SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);
    // The refused format must not disturb the one in use, because the seek below relies on media
    // time.
    EXPECT_EQ(ms->IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
    // The seek in media time reaches a source that does not seek: the graph reports that.
    EXPECT_EQ(Dsh::AdvanceOneFrame(ms, 25.0, 10), E_NOTIMPL);
}

} // namespace
