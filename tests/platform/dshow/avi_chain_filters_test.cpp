// The AVI chain's system filters: the compressors in their categories and what they take, the AVI
// Mux's inputs appearing as they are connected, and the File Writer's file name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/devenum.h"
#include "dshow/filters/positionedfile.h"
#include "dshow/streams.h"
#include "mfc/cstring.h"
#include "support/capture_log.h"
#include "support/graph_helpers.h"
#include "support/host_graph.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {

// Lists a filter's pin names in enumeration order, so the comparisons below fix the order of the
// pins as well as their names. The pin is released after each pass, so that Next is always handed
// an empty pointer.
std::vector<std::wstring> PinNames(IBaseFilter* f) {
    std::vector<std::wstring> names;
    CComPtr<IEnumPins> pins;
    f->EnumPins(&pins);
    for (CComPtr<IPin> pin; pins->Next(1, &pin, nullptr) == S_OK; pin.Release()) {
        PIN_INFO info;
        pin->QueryPinInfo(&info);
        // QueryPinInfo hands back the owning filter with a reference added; without this release
        // each listed pin would keep its filter alive.
        if (info.pFilter) info.pFilter->Release();
        names.push_back(info.achName);
    }
    return names;
}

// Creates the filter whose friendly name matches exactly within one category. A null result means
// either that no entry has the name or that creating the object failed, since the creation result
// is not looked at here.
CComPtr<IBaseFilter> Installed(REFCLSID category, const wchar_t* name) {
    for (const DeviceInfo& d : Platform_EnumDevices(category)) {
        if (d.friendlyName != name) continue;
        CComPtr<IBaseFilter> f;
        f.CoCreateInstance(d.clsid);
        return f;
    }
    return nullptr;
}

TEST(AviChainFilters, CompressorsAreInstalledInTheirCategories) {
    EXPECT_NE(Installed(CLSID_VideoCompressorCategory, L"XviD MPEG-4 Codec"), nullptr);
    EXPECT_NE(Installed(CLSID_AudioCompressorCategory, L"MPEG Layer-3"), nullptr);
    // The same name that is found among the audio compressors must be missing here, which shows
    // that the lookup is per category and not across all installed filters.
    EXPECT_EQ(Installed(CLSID_VideoCompressorCategory, L"MPEG Layer-3"), nullptr);
}

TEST(AviChainFilters, WhatTheCompressorsTake) {
    // Each row differs from an accepted one in one respect: width 33 against 32, RGB24 against
    // RGB32, 22,050 Hz against 44,100 Hz, or the wrong kind of media for the filter.
    struct Case {
        const char* name;
        bool video;
        CMediaType type;
        bool accepted;
    } cases[] = {
        {"RGB32", true, VideoType(MEDIASUBTYPE_RGB32, 32, 16, 32), true},
        {"I420", true, VideoType(MEDIASUBTYPE_I420, 32, 16, 12), true},
        {"odd width", true, VideoType(MEDIASUBTYPE_RGB32, 33, 16, 32), false},
        {"RGB24", true, VideoType(MEDIASUBTYPE_RGB24, 32, 16, 24), false},
        {"sound as video", true, PcmType(44100, 2), false},
        {"44,100 Hz stereo", false, PcmType(44100, 2), true},
        {"48,000 Hz mono", false, PcmType(48000, 1), true},
        {"22,050 Hz", false, PcmType(22050, 2), false},
        {"video as sound", false, VideoType(MEDIASUBTYPE_RGB32, 32, 16, 32), false},
    };
    for (const Case& c : cases) {
        // Every row gets a new filter, so no answer can depend on a type that was asked about
        // before.
        CComPtr<IBaseFilter> f = c.video ? Installed(CLSID_VideoCompressorCategory, L"XviD MPEG-4 Codec")
                                         : Installed(CLSID_AudioCompressorCategory, L"MPEG Layer-3");
        ASSERT_NE(f, nullptr);
        // QueryAccept reports a refusal as S_FALSE, which is a success code, so the exact value is
        // compared; FAILED() would never notice a refusal.
        EXPECT_EQ(PinOf(f, PINDIR_INPUT, 0)->QueryAccept(&c.type), c.accepted ? S_OK : S_FALSE) << c.name;
    }
}

// The mux keeps one unconnected input in reserve: with no connections it shows Input 01, after the
// video is joined also Input 02, and after the sound also Input 03. The number of inputs is the
// number of connected ones plus one.
TEST(AviChainFilters, AnInputAppearsAsEachIsConnected) {
    HostGraph host(true);
    CComPtr<IBaseFilter> mux, video, audio;
    ASSERT_EQ(mux.CoCreateInstance(CLSID_AviDest), S_OK);
    EXPECT_EQ(PinNames(mux), (std::vector<std::wstring>{L"AVI Out", L"Input 01"}));
    video = Installed(CLSID_VideoCompressorCategory, L"XviD MPEG-4 Codec");
    audio = Installed(CLSID_AudioCompressorCategory, L"MPEG Layer-3");
    ASSERT_EQ(host.graph->AddFilter(mux, L"mux"), S_OK);
    ASSERT_EQ(host.graph->AddFilter(video, L"video"), S_OK);
    ASSERT_EQ(host.graph->AddFilter(audio, L"audio"), S_OK);
    // Both compressors are fed before either meets the mux, so the two mux connections further
    // down are the only steps that can change the mux's pin list.
    ASSERT_EQ(host.graph->ConnectDirect(host.videoPin, PinOf(video, PINDIR_INPUT, 0), nullptr), S_OK);
    ASSERT_EQ(host.graph->ConnectDirect(host.audioPin, PinOf(audio, PINDIR_INPUT, 0), nullptr), S_OK);
    ASSERT_EQ(host.graph->ConnectDirect(PinOf(video, PINDIR_OUTPUT, 0), PinOf(mux, PINDIR_INPUT, 0), nullptr),
              S_OK);
    EXPECT_EQ(PinNames(mux), (std::vector<std::wstring>{L"AVI Out", L"Input 01", L"Input 02"}));
    // Input index 1 is Input 02, which exists only because the connection above took Input 01; the
    // order of these two connections therefore matters.
    ASSERT_EQ(host.graph->ConnectDirect(PinOf(audio, PINDIR_OUTPUT, 0), PinOf(mux, PINDIR_INPUT, 1), nullptr),
              S_OK);
    EXPECT_EQ(PinNames(mux), (std::vector<std::wstring>{L"AVI Out", L"Input 01", L"Input 02", L"Input 03"}));
}

TEST(AviChainFilters, FileWriterKeepsItsFileName) {
    CComPtr<IBaseFilter> writer;
    ASSERT_EQ(writer.CoCreateInstance(CLSID_FileWriter), S_OK);
    CComQIPtr<IFileSinkFilter> sink(writer);
    ASSERT_NE(sink, nullptr);
    // A null name and an empty name are told apart by their error codes, and neither may stop the
    // valid name below from being set.
    EXPECT_EQ(sink->SetFileName(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(sink->SetFileName(L"", nullptr), E_INVALIDARG);
    ASSERT_EQ(sink->SetFileName(L"/tmp/clip.avi", nullptr), S_OK);
    LPOLESTR name = nullptr;
    // This has to be an ASSERT: on failure the name would still be null, and building a
    // std::wstring from null is undefined. The returned string belongs to the caller, hence the
    // CoTaskMemFree at the end.
    ASSERT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
    EXPECT_EQ(std::wstring(name), L"/tmp/clip.avi");
    CoTaskMemFree(name);
}

TEST(AviChainFilters, FileWriterOffersItsFileOnlyWhileStreaming) {
    CComPtr<IBaseFilter> writer;
    ASSERT_EQ(writer.CoCreateInstance(CLSID_FileWriter), S_OK);
    IPositionedFileSink* sink = nullptr;
    // The interface is held by a raw pointer, so the Release at the end balances this call. The
    // checks in between are EXPECTs, which let the test run on to that Release.
    ASSERT_EQ(writer->QueryInterface(IID_IPositionedFileSink, reinterpret_cast<void**>(&sink)), S_OK);
    std::shared_ptr<PositionedFile> file;
    // The filter is stopped for both calls, so the null argument must be detected before the state
    // is; otherwise this would also answer VFW_E_WRONG_STATE.
    EXPECT_EQ(sink->GetOpenFile(nullptr), E_POINTER);
    EXPECT_EQ(sink->GetOpenFile(&file), VFW_E_WRONG_STATE);
    EXPECT_EQ(file, nullptr);
    sink->Release();
}

// A FOURCC that no AVI codec tag names.
const GUID kUnknownFourcc = {
    MAKEFOURCC('Q', 'Q', 'Q', 'Q'), 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

struct MuxFailureCase {
    const char* name;
    bool toFileWriter; // else the output goes to a renderer that takes any stream
    GUID videoSubtype;
    // The exact code that Run must return, not just any failure.
    HRESULT runHr;
    const wchar_t* cause; // the log's error entry
};
// GoogleTest finds this overload by argument lookup and prints the case's name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const MuxFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class AviMuxFailure : public testing::TestWithParam<MuxFailureCase> {};

// A mux that cannot start its file says so in its answer to Run and why in the log.
TEST_P(AviMuxFailure, RunFailsAndTheLogSaysWhy) {
    const MuxFailureCase& c = GetParam();
    TempFolder dir;
    // The log and the folder are declared outside the inner block, so they outlive the graph.
    // Entries made while the graph is torn down are therefore counted too.
    ScopedPlatformLog capture;
    {
        TestGraph g;
        TestStreamConfig video;
        video.mediaType = VideoType(c.videoSubtype, 32, 16, 32);
        CComPtr<IBaseFilter> src, mux, sink;
        TestSource::Create({video}, &src);
        ASSERT_EQ(mux.CoCreateInstance(CLSID_AviDest), S_OK);
        if (c.toFileWriter) {
            ASSERT_EQ(sink.CoCreateInstance(CLSID_FileWriter), S_OK);
            CComQIPtr<IFileSinkFilter> file(sink);
            ASSERT_EQ(file->SetFileName(CStringW::FromUtf8(dir.file("x.avi")), nullptr), S_OK);
        } else {
            // Taking every type lets the mux's output connect, so the failure is left for Run to
            // find.
            CapturingRenderer::Create([](const CMediaType&) { return true; }, &sink);
        }
        ASSERT_EQ(g.Add(src, L"Source"), S_OK);
        ASSERT_EQ(g.Add(mux, L"AviMux"), S_OK);
        ASSERT_EQ(g.Add(sink, L"Sink"), S_OK);
        // Both joins must succeed even for the unknown FOURCC: the mux takes the format when
        // connecting and objects only when it is run.
        ASSERT_EQ(g.Join(src, 0, mux, 0), S_OK);
        ASSERT_EQ(g.Join(mux, 0, sink, 0), S_OK);
        EXPECT_EQ(g.control->Run(), c.runHr);
        g.control->Stop();
    }
    const std::vector<LogEntry> errors = ErrorEntries(capture.log);
    // One failure must give exactly one error entry. It is an ASSERT because the next line reads
    // the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.cause);
}

// The last argument turns the case name into the test's suffix, as in
// Starts/AviMuxFailure.RunFailsAndTheLogSaysWhy/NoFileWriterDownstream. New names must be unique
// and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Starts, AviMuxFailure,
    testing::Values(MuxFailureCase{"NoFileWriterDownstream", false, MEDIASUBTYPE_RGB32, VFW_E_NO_TRANSPORT,
                                   L"AVI Mux: the output leads to no File Writer"},
                    MuxFailureCase{"AFormatAviHasNoTagFor", true, kUnknownFourcc, VFW_E_TYPE_NOT_ACCEPTED,
                                   L"AVI Mux: Input 01 has a format that AVI has no tag for"}),
    [](const testing::TestParamInfo<MuxFailureCase>& info) { return std::string(info.param.name); });

} // namespace
