// A stop signal that reaches the host before the first frame: the source ends with no frame, and
// the run ends as a stop, whatever the writer makes of an export of nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include "HostSource.h"
#include "media_input.h"
#include "options.h"
#include "orvantis/orvantis.h"
#include "run_graph.h"
#include "signals.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"

namespace {

// Builds a real export graph inside the test process, raises SIGTERM before the graph runs, and
// checks what RunToEnd reports. The source is joined to the exporter by RenderPins, and the
// StopSignals object reaches the run through RunSettings. The table repeats this for several file
// types, with and without sound. The temporary folder is listed last, once the graph is gone.
struct EarlyStopCase {
    std::string type;
    bool withAudio;
};

void PrintTo(const EarlyStopCase& c, std::ostream* os) {
    *os << c.type << (c.withAudio ? " with sound" : "");
}

class AStopBeforeTheFirstFrame : public testing::TestWithParam<EarlyStopCase> {};

TEST_P(AStopBeforeTheFirstFrame, EndsTheRunAsAStopWithNoFrame) {
    const EarlyStopCase& c = GetParam();
    TempFolder dir;
    ScopedTmpDir tmp;
    const HostOptions defaults;
    constexpr int kFps = 25;
    constexpr long kFrames = 250;

    CComPtr<IGraphBuilder> graph;
    ASSERT_EQ(graph.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    HRESULT hr = S_OK;
    // The sound lasts as long as the picture: 250 * 44100 / 25 = 441000 samples are ten seconds.
    // Without sound the source gets a null audio input.
    CComPtr<HostSource> source(new HostSource(MakePatternVideo(64, 48, kFps, kFrames),
                                              c.withAudio ? MakeToneAudio(kFrames * 44100 / kFps) : nullptr,
                                              &hr));
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(graph->AddFilter(source, L"Source"), S_OK);

    ExportSettings settings{};
    settings.m_nOutX = 64;
    settings.m_nOutY = 48;
    settings.m_nOutFps = kFps;
    settings.m_strOutFileName = CStringW::FromUtf8(dir.file("out." + c.type));
    // The duration is in milliseconds, 250 * 1000 / 25 = 10000. Multiplying first keeps the
    // whole-number division from losing a remainder.
    settings.m_dwOutDuration = DWORD(kFrames * 1000 / kFps);
    settings.m_nExportType = ExportTypeOf(c.type);
    settings.m_nKeyframe = defaults.keyframe;
    settings.m_nVQ = defaults.quality;
    settings.m_nAQ = defaults.audioQuality;
    settings.m_nACompression = defaults.audioRatio;
    settings.m_strVideoCodec = CStringW::FromUtf8(defaults.videoCodec);
    settings.m_strAudioCodec = CStringW::FromUtf8(defaults.audioCodec);
    COrvant* exporter = QV_CreateExportObject(&settings);
    ASSERT_NE(exporter, nullptr);
    hr = exporter->RenderPins(graph, source->VideoPin(), source->AudioPin());
    // Released before the result is checked, so a failed assertion does not leak the exporter. The
    // run needs only the graph and the source from here on.
    exporter->Release();
    ASSERT_EQ(hr, S_OK);

    // The object must exist before the signal is raised, since the default action of SIGTERM would
    // end the test program. raise returns only after the handler has run, so Received can be
    // checked at once.
    StopSignals signals;
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(signals.Received(), SIGTERM);
    RunSettings run;
    run.totalFrames = kFrames;
    run.frameSeconds = 1.0 / kFps;
    run.signals = &signals;
    const RunOutcome outcome = RunToEnd(graph, source, run);
    // A stop is no failure: the run counts as completed with an empty error, and only the signal
    // field tells it from a normal end.
    EXPECT_TRUE(outcome.completed) << outcome.error;
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.signal, SIGTERM);
    EXPECT_EQ(outcome.frames, 0);
    // Both references go before the folder is listed, because filters that are still alive could
    // hold temporary files.
    source.Release();
    graph.Release();
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Host, AStopBeforeTheFirstFrame,
                         testing::Values(EarlyStopCase{"gif", false}, EarlyStopCase{"gif", true},
                                         EarlyStopCase{"flv", true}, EarlyStopCase{"avi", true}),
                         [](const testing::TestParamInfo<EarlyStopCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // spaced form that PrintTo uses would not do here.
                             return info.param.type + (info.param.withAudio ? "_WithSound" : "");
                         });

} // namespace
