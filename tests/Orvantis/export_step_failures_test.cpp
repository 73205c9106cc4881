// Every graph step of every export chain, failed in turn: the step's HRESULT comes back, the one
// level-2 entry carries the step's exact text, and the filters added before it stay in the graph.
// Without a failure, the chain's own traces are exactly those the front end writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/capture_log.h"
#include "support/host_graph.h"
#include "support/temp_folder.h"
#include "support/wmv_folders.h"

namespace {

// The host's graph as the export object sees it: every AddFilter, Connect and ConnectDirect
// passes through to the real graph, except the one numbered at (from 1): a failure answer is given
// instead of the call, a success answer (S_FALSE, ...) in place of the graph's own success.
class FailingGraph : public IGraphBuilder {
  public:
    // The inner graph is held as a plain pointer without AddRef, so it has to outlive this object.
    // Counting starts at 1, so an at of 0 matches no call and the wrapper then passes everything
    // through.
    FailingGraph(IGraphBuilder* inner, int at, HRESULT answer) : m_inner(inner), m_at(at), m_answer(answer) {}

    // The graph interfaces are answered with this wrapper, so a caller that queries for
    // IGraphBuilder again stays inside the count. Other interfaces come from the real graph, and
    // calls made through those are not numbered. The missing AddRef on the pointer handed out
    // makes no difference, because the count here is fixed.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder) {
            *ppv = static_cast<IGraphBuilder*>(this);
            return S_OK;
        }
        return m_inner->QueryInterface(riid, ppv);
    }
    // Constant answers, since the test keeps the object on its stack: no Release may delete it,
    // however the code under test balances its references.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT AddFilter(IBaseFilter* f, LPCWSTR name) override {
        // The real call is wrapped in a lambda so that Answer can decide whether it runs at all.
        // The references it captures are used only before Answer returns.
        return Answer([&] { return m_inner->AddFilter(f, name); });
    }
    HRESULT RemoveFilter(IBaseFilter* f) override { return m_inner->RemoveFilter(f); }
    HRESULT EnumFilters(IEnumFilters** pp) override { return m_inner->EnumFilters(pp); }
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** pp) override {
        return m_inner->FindFilterByName(name, pp);
    }
    HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) override {
        // Direct connections share one counter with AddFilter and Connect, so a row's failAt is a
        // position in the mixed sequence of all three. A step that tried several pin pairs would
        // use up several numbers.
        return Answer([&] { return m_inner->ConnectDirect(out, in, pmt); });
    }
    HRESULT Reconnect(IPin* pin) override { return m_inner->Reconnect(pin); }
    HRESULT Disconnect(IPin* pin) override { return m_inner->Disconnect(pin); }
    HRESULT SetDefaultSyncSource() override { return m_inner->SetDefaultSyncSource(); }
    HRESULT Connect(IPin* out, IPin* in) override {
        return Answer([&] { return m_inner->Connect(out, in); });
    }
    HRESULT Render(IPin* out) override { return m_inner->Render(out); }
    HRESULT RenderFile(LPCWSTR file, LPCWSTR list) override { return m_inner->RenderFile(file, list); }
    HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** pp) override {
        return m_inner->AddSourceFilter(file, name, pp);
    }
    HRESULT SetLogFile(DWORD_PTR h) override { return m_inner->SetLogFile(h); }
    HRESULT Abort() override { return m_inner->Abort(); }
    HRESULT ShouldOperationContinue() override { return m_inner->ShouldOperationContinue(); }

    int Calls() const { return m_calls; }

  private:
    // Counts the call first, then decides. With m_at 3, calls 1 and 2 run untouched, and so does
    // everything from 4 on. A failure answer skips the real call, so the graph stays as it was
    // before the step. A success answer still needs the real work done, since later steps build on
    // it, and a genuine failure of the graph wins over the planned answer.
    template <class Call> HRESULT Answer(Call call) {
        if (++m_calls != m_at) return call();
        if (FAILED(m_answer)) return m_answer;
        const HRESULT hr = call();
        return FAILED(hr) ? hr : m_answer;
    }
    IGraphBuilder* m_inner;
    int m_at;
    HRESULT m_answer;
    int m_calls = 0;
};

// One row of the table. The text is read only when expected is a failure, so rows that succeed
// leave it null. Rows whose graph call is answered with S_FALSE have a failAt but still expect
// success.
struct StepCase {
    const char* name;
    LONG type;
    bool audio;
    int failAt;                     // 0: nothing fails
    const wchar_t* text;            // the step's exception text
    std::vector<std::wstring> left; // the graph's filters afterwards, the host's source first
    // What RenderPins must return. It defaults to the same code as answer, so an ordinary failure
    // row stops after the filter list; rows that succeed, or whose step turns the graph's answer
    // into another code, set it themselves.
    HRESULT expected = E_ABORT;
    HRESULT answer = E_ABORT; // what the graph answers at call failAt
};

// Each list extends the one before by the next filter in the order the chain adds them, and is
// compared exactly, spelling included ("Writter"). kFlv0 holds the host's source alone and so also
// serves the other formats when their first AddFilter fails.
const std::vector<std::wstring> kFlv0{L"Host Source"}, kFlv1{L"Host Source", L"Video FLV Encoder"},
    kFlv2{L"Host Source", L"Video FLV Encoder", L"Muxer"},
    kFlv3{L"Host Source", L"Video FLV Encoder", L"Muxer", L"FLV Writter"},
    kFlv4{L"Host Source", L"Video FLV Encoder", L"Muxer", L"FLV Writter", L"Audio FLV Encoder"};
const std::vector<std::wstring> kSwf1{L"Host Source", L"Video SWF Encoder"},
    kSwf2{L"Host Source", L"Video SWF Encoder", L"Muxer"},
    kSwf3{L"Host Source", L"Video SWF Encoder", L"Muxer", L"SWF Writter"},
    kSwf4{L"Host Source", L"Video SWF Encoder", L"Muxer", L"SWF Writter", L"Audio SWF Encoder"};
// The mux goes in first here, before either codec. kAvi1 to kAvi4 follow the chain with sound;
// kAviV4 is the finished chain without it, where the file writer comes straight after the video
// codec.
const std::vector<std::wstring> kAvi1{L"Host Source", L"AviMux"},
    kAvi2{L"Host Source", L"AviMux", L"VideoCodec"},
    kAvi3{L"Host Source", L"AviMux", L"VideoCodec", L"AudioCodec"},
    kAvi4{L"Host Source", L"AviMux", L"VideoCodec", L"AudioCodec", L"FileWriter"},
    kAviV4{L"Host Source", L"AviMux", L"VideoCodec", L"FileWriter"};
// With sound the GIF chain gains a null renderer that takes the audio pin; without sound kGif1 is
// already the finished chain.
const std::vector<std::wstring> kGif1{L"Host Source", L"Gif Writter Filter"},
    kGif2{L"Host Source", L"Gif Writter Filter", L"Null Render"};
// The silence source is added only when the host has no sound, so kWmv2 is the finished chain with
// sound and kWmv3 the one without, the reverse of the other formats, where sound makes the list
// longer.
const std::vector<std::wstring> kWmv1{L"Host Source", L"ASF File Writer"},
    kWmv2{L"Host Source", L"ASF File Writer", L"WaitEndOfStream Filter"},
    kWmv3{L"Host Source", L"ASF File Writer", L"WaitEndOfStream Filter", L"Silence Audio Source Filter"};

// The rows copy the lists above, which must therefore stay defined before this table. failAt
// follows the chain's graph calls: for FLV, 1 adds the encoder, 2 joins the video, 3 adds the
// muxer, 4 joins it, 5 and 6 add and join the writer, 7 to 9 do the audio side. A failed add
// leaves its filter out, a failed join leaves it in, so calls 2 and 3 both end at kFlv1. Without
// sound the AVI writer is call 5 instead of 8, as the three audio calls drop out.
const StepCase kCases[] = {
    // FLV
    {"FlvBuilt", ORVANTIS_EXPORT_FLV, false, 0, nullptr, kFlv3, S_OK},
    {"FlvWithSoundBuilt", ORVANTIS_EXPORT_FLV, true, 0, nullptr, kFlv4, S_OK},
    {"FlvAddEncoder", ORVANTIS_EXPORT_FLV, false, 1,
     L"In COrvant_FLV::RenderPins: pGraphBuilder->AddFilter(pVideoFLVEncoder, L\"Video FLV Encoder\")",
     kFlv0},
    {"FlvJoinVideo", ORVANTIS_EXPORT_FLV, false, 2,
     L"In COrvant_FLV::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pVideoFLVEncoder, 0 )", kFlv1},
    {"FlvAddMuxer", ORVANTIS_EXPORT_FLV, false, 3,
     L"In COrvant_FLV::RenderPins: pGraphBuilder->AddFilter(pMuxer, L\"Muxer\")", kFlv1},
    {"FlvJoinEncoderToMuxer", ORVANTIS_EXPORT_FLV, false, 4,
     L"In COrvant_FLV::RenderPins: ConnectFiltersManually( pGraphBuilder, pVideoFLVEncoder, 0, pMuxer, 0, "
     L"true )",
     kFlv2},
    {"FlvAddWriter", ORVANTIS_EXPORT_FLV, false, 5,
     L"In COrvant_FLV::RenderPins: pGraphBuilder->AddFilter(pWritter, L\"FLV Writter\")", kFlv2},
    {"FlvJoinWriter", ORVANTIS_EXPORT_FLV, false, 6,
     L"In COrvant_FLV::RenderPins: ConnectFiltersManually( pGraphBuilder, pMuxer, 0, pWritter, 0, true )",
     kFlv3},
    {"FlvAddAudioEncoder", ORVANTIS_EXPORT_FLV, true, 7,
     L"In COrvant_FLV::RenderPins: pGraphBuilder->AddFilter(pAudioFLVEncoder, L\"Audio FLV Encoder\")",
     kFlv3},
    {"FlvJoinAudio", ORVANTIS_EXPORT_FLV, true, 8,
     L"In COrvant_FLV::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, pAudioFLVEncoder, 0 )", kFlv4},
    {"FlvJoinAudioToMuxer", ORVANTIS_EXPORT_FLV, true, 9,
     L"In COrvant_FLV::RenderPins: ConnectFiltersManually( pGraphBuilder, pAudioFLVEncoder, 0, pMuxer, 1, "
     L"true )",
     kFlv4},
    // SWF
    {"SwfBuilt", ORVANTIS_EXPORT_SWF, false, 0, nullptr, kSwf3, S_OK},
    {"SwfWithSoundBuilt", ORVANTIS_EXPORT_SWF, true, 0, nullptr, kSwf4, S_OK},
    {"SwfAddEncoder", ORVANTIS_EXPORT_SWF, false, 1,
     L"In COrvant_SWF::RenderPins: pGraphBuilder->AddFilter(pVideoSWFEncoder, L\"Video SWF Encoder\")",
     kFlv0},
    {"SwfJoinVideo", ORVANTIS_EXPORT_SWF, false, 2,
     L"In COrvant_SWF::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pVideoSWFEncoder, 0 )", kSwf1},
    {"SwfAddMuxer", ORVANTIS_EXPORT_SWF, false, 3,
     L"In COrvant_SWF::RenderPins: pGraphBuilder->AddFilter(pMuxer, L\"Muxer\")", kSwf1},
    {"SwfJoinEncoderToMuxer", ORVANTIS_EXPORT_SWF, false, 4,
     L"In COrvant_SWF::RenderPins: ConnectFiltersManually( pGraphBuilder, pVideoSWFEncoder, 0, pMuxer, 0, "
     L"true )",
     kSwf2},
    {"SwfAddWriter", ORVANTIS_EXPORT_SWF, false, 5,
     L"In COrvant_SWF::RenderPins: pGraphBuilder->AddFilter(pWritter, L\"SWF Writter\")", kSwf2},
    {"SwfJoinWriter", ORVANTIS_EXPORT_SWF, false, 6,
     L"In COrvant_SWF::RenderPins: ConnectFiltersManually( pGraphBuilder, pMuxer, 0, pWritter, 0, true )",
     kSwf3},
    {"SwfAddAudioEncoder", ORVANTIS_EXPORT_SWF, true, 7,
     L"In COrvant_SWF::RenderPins: pGraphBuilder->AddFilter(pAudioSWFEncoder, L\"Audio SWF Encoder\")",
     kSwf3},
    {"SwfJoinAudio", ORVANTIS_EXPORT_SWF, true, 8,
     L"In COrvant_SWF::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, pAudioSWFEncoder, 0 )", kSwf4},
    {"SwfJoinAudioToMuxer", ORVANTIS_EXPORT_SWF, true, 9,
     L"In COrvant_SWF::RenderPins: ConnectFiltersManually( pGraphBuilder, pAudioSWFEncoder, 0, pMuxer, 1, "
     L"true )",
     kSwf4},
    // AVI, and the same chain under the MPEG and DVD class names
    {"AviBuilt", ORVANTIS_EXPORT_AVI, false, 0, nullptr, kAviV4, S_OK},
    {"AviWithSoundBuilt", ORVANTIS_EXPORT_AVI, true, 0, nullptr, kAvi4, S_OK},
    {"AviAddMux", ORVANTIS_EXPORT_AVI, true, 1,
     L"In COrvant_AVI::RenderPins: pGraphBuilder->AddFilter( pMux, L\"AviMux\" )", kFlv0},
    {"AviAddVideoCodec", ORVANTIS_EXPORT_AVI, true, 2,
     L"In COrvant_AVI::RenderPins: pGraphBuilder->AddFilter( pVideoCodec, L\"VideoCodec\" )", kAvi1},
    {"AviJoinVideo", ORVANTIS_EXPORT_AVI, true, 3,
     L"In COrvant_AVI::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pVideoCodec, 0 )", kAvi2},
    {"AviJoinVideoCodecToMux", ORVANTIS_EXPORT_AVI, true, 4,
     L"In COrvant_AVI::RenderPins: ConnectFiltersManually( pGraphBuilder, pVideoCodec, 0, pMux, 0, true )",
     kAvi2},
    {"AviAddAudioCodec", ORVANTIS_EXPORT_AVI, true, 5,
     L"In COrvant_AVI::RenderPins: pGraphBuilder->AddFilter( pAudioCodec, L\"AudioCodec\" )", kAvi2},
    {"AviJoinAudio", ORVANTIS_EXPORT_AVI, true, 6,
     L"In COrvant_AVI::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, pAudioCodec, 0 )", kAvi3},
    {"AviJoinAudioCodecToMux", ORVANTIS_EXPORT_AVI, true, 7,
     L"In COrvant_AVI::RenderPins: ConnectFiltersManually( pGraphBuilder, pAudioCodec, 0, pMux, 1, true )",
     kAvi3},
    {"AviAddWriter", ORVANTIS_EXPORT_AVI, true, 8,
     L"In COrvant_AVI::RenderPins: pGraphBuilder->AddFilter( pWriter, L\"FileWriter\" )", kAvi3},
    {"AviJoinWriter", ORVANTIS_EXPORT_AVI, true, 9,
     L"In COrvant_AVI::RenderPins: ConnectFiltersManually( pGraphBuilder, pMux, 0, pWriter, 0, true )",
     kAvi4},
    {"AviWithoutSoundAddWriter", ORVANTIS_EXPORT_AVI, false, 5,
     L"In COrvant_AVI::RenderPins: pGraphBuilder->AddFilter( pWriter, L\"FileWriter\" )", kAvi2},
    {"MpgAddMux", ORVANTIS_EXPORT_MPEG, true, 1,
     L"In COrvant_MPG::RenderPins: pGraphBuilder->AddFilter( pMux, L\"AviMux\" )", kFlv0},
    {"MpgJoinWriter", ORVANTIS_EXPORT_MPEG, true, 9,
     L"In COrvant_MPG::RenderPins: ConnectFiltersManually( pGraphBuilder, pMux, 0, pWriter, 0, true )",
     kAvi4},
    {"DvdJoinAudio", ORVANTIS_EXPORT_DVD, true, 6,
     L"In COrvant_DVD::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, pAudioCodec, 0 )", kAvi3},
    {"DvdAddWriter", ORVANTIS_EXPORT_DVD, false, 5,
     L"In COrvant_DVD::RenderPins: pGraphBuilder->AddFilter( pWriter, L\"FileWriter\" )", kAvi2},
    // GIF
    {"GifBuilt", ORVANTIS_EXPORT_GIF, false, 0, nullptr, kGif1, S_OK},
    {"GifWithSoundBuilt", ORVANTIS_EXPORT_GIF, true, 0, nullptr, kGif2, S_OK},
    {"GifAddWriter", ORVANTIS_EXPORT_GIF, true, 1,
     L"In COrvant_GIF::RenderPins: pGraphBuilder->AddFilter( pGifFilter, L\"Gif Writter Filter\" )", kFlv0},
    {"GifJoinVideo", ORVANTIS_EXPORT_GIF, true, 2,
     L"In COrvant_GIF::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pGifFilter, 0 )", kGif1},
    {"GifAddNullRenderer", ORVANTIS_EXPORT_GIF, true, 3,
     L"In COrvant_GIF::RenderPins: pGraphBuilder->AddFilter( pAudioFilter, L\"Null Render\" )", kGif1},
    {"GifJoinAudio", ORVANTIS_EXPORT_GIF, true, 4,
     L"In COrvant_GIF::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, pAudioFilter, 0 )", kGif2},
    // WMV
    {"WmvBuilt", ORVANTIS_EXPORT_WMV, false, 0, nullptr, kWmv3, S_OK},
    {"WmvWithSoundBuilt", ORVANTIS_EXPORT_WMV, true, 0, nullptr, kWmv2, S_OK},
    {"WmvAddWriter", ORVANTIS_EXPORT_WMV, false, 1,
     L"In COrvant_WMV::RenderPins: pGraphBuilder->AddFilter( pASFWriter, L\"ASF File Writer\" )", kFlv0},
    {"WmvAddWaitFilter", ORVANTIS_EXPORT_WMV, false, 2,
     L"In COrvant_WMV::RenderPins: pGraphBuilder->AddFilter( pWaitFilter, L\"WaitEndOfStream Filter\" )",
     kWmv1},
    {"WmvJoinVideo", ORVANTIS_EXPORT_WMV, false, 3,
     L"In COrvant_WMV::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pWaitFilter, 0 )", kWmv2},
    {"WmvJoinWaitFilterToWriter", ORVANTIS_EXPORT_WMV, false, 4,
     L"In COrvant_WMV::RenderPins: ConnectFiltersManually( pGraphBuilder, pWaitFilter, 0, pASFWriter, 1, "
     L"true )",
     kWmv2},
    {"WmvAddSilence", ORVANTIS_EXPORT_WMV, false, 5,
     L"In COrvant_WMV::RenderPins: pGraphBuilder->AddFilter( pSurSoundFilter, L\"Silence Audio Source "
     L"Filter\" )",
     kWmv2},
    // The one free input refuses, the video input is taken: no pair of pins connects.
    {"WmvJoinSilence", ORVANTIS_EXPORT_WMV, false, 6,
     L"In COrvant_WMV::RenderPins: ConnectFilters( pGraphBuilder, pSurSoundFilter, pASFWriter )", kWmv3,
     E_UNEXPECTED},
    {"WmvJoinAudio", ORVANTIS_EXPORT_WMV, true, 5,
     L"In COrvant_WMV::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, pASFWriter, 0 )", kWmv2},
    // A success code other than S_OK lets the chain go on.
    {"FlvGoesOnPastSFalse", ORVANTIS_EXPORT_FLV, true, 6, nullptr, kFlv4, S_OK, S_FALSE},
    {"SwfGoesOnPastADuplicateName", ORVANTIS_EXPORT_SWF, false, 1, nullptr, kSwf3, S_OK,
     VFW_S_DUPLICATE_NAME},
    {"AviGoesOnPastSFalse", ORVANTIS_EXPORT_AVI, true, 7, nullptr, kAvi4, S_OK, S_FALSE},
    {"GifGoesOnPastSFalse", ORVANTIS_EXPORT_GIF, true, 2, nullptr, kGif2, S_OK, S_FALSE},
    {"WmvGoesOnPastSFalse", ORVANTIS_EXPORT_WMV, false, 4, nullptr, kWmv3, S_OK, S_FALSE},
};

// The front end's own entries that every successful call of the type writes, in order.
std::vector<std::wstring> SuccessTraces(LONG type) {
    // The default covers the formats that trace nothing of their own while wiring the chain: for
    // them the creation entry is all that a successful export leaves.
    switch (type) {
    case ORVANTIS_EXPORT_SWF:
        return {L"QV_CreateExportObject Beg", L"COrvant_SWF::RenderPins Beg", L"COrvant_SWF::RenderPins End"};
    case ORVANTIS_EXPORT_WMV:
        return {L"QV_CreateExportObject Beg", L"COrvant_WMV::RenderPins It has begun",
                L"COrvant_WMV::RenderPins Config", L"COrvant_WMV::RenderPins Open File Suc",
                L"COrvant_WMV::RenderPins exit"};
    default:
        return {L"QV_CreateExportObject Beg"};
    }
}

// Builds the tail that follows the step's text, for example a line break and then HRESULT:
// 0x80004004: 'E_ABORT'. The cast gives %08X an unsigned 32-bit value. The fixed part takes 25
// characters, so with the terminator a name of up to 38 fits the buffer.
std::wstring HresultLine(HRESULT hr, const wchar_t* name) {
    wchar_t line[64];
    std::swprintf(line, 64, L"\r\nHRESULT: 0x%08X: '%ls'", uint32_t(hr), name);
    return line;
}

class ExportStepFailures : public testing::TestWithParam<StepCase> {};

// Runs one row: sets up a host and a full set of settings, renders through the wrapper, then
// checks the result, the filters left, the output file and the log. The settings are shared by all
// formats, so a row differs only in type, sound and the call that is tampered with.
TEST_P(ExportStepFailures, ReturnsTheStepsResultLogsItsTextAndLeavesEarlierFilters) {
    const StepCase& c = GetParam();
    // Declared before the host so that it is destroyed after it: the graph and its filters are
    // gone before the folder that holds the output file.
    TempFolder dir;
    ScopedWmvFolders folders;
    // The name has to match m_strWMVProfile below. The size is given as placeholders instead of
    // numbers.
    folders.PutUser("p.prx", Utf16Le(ProfileXml("%IMAGE_WIDTH%", "%IMAGE_HEIGHT%")));
    HostGraph host(c.audio);
    ExportSettings s{};
    s.m_nExportType = c.type;
    s.m_nOutX = 32;
    s.m_nOutY = 32;
    s.m_nOutFps = 10;
    s.m_dwOutDuration = 4000;
    s.m_strOutFileName = CStringW::FromUtf8(dir.file("out"));
    s.m_strVideoCodec = L"XviD MPEG-4 Codec";
    s.m_strAudioCodec = L"MPEG Layer-3";
    s.m_nKeyframe = 10;
    s.m_nVQ = 75;
    s.m_nAQ = 5;
    s.m_nACompression = 11;
    s.m_strWMVProfile = L"p.prx";

    // Capturing has to start before the export object is created, because the creation entry is
    // the first one that SuccessTraces expects.
    ScopedCaptureLog capture;
    COrvant* e = QV_CreateExportObject(&s);
    ASSERT_NE(e, nullptr);
    // Only the graph is wrapped; the pins are the host's own. The wrapper does not count
    // references, so the export object has to be released while it is still in scope, as happens
    // right after the call.
    FailingGraph graph(host.graph, c.failAt, c.answer);
    const HRESULT hr = e->RenderPins(&graph, host.videoPin, host.audioPin);
    e->Release();
    EXPECT_EQ(hr, c.expected);
    if (c.failAt) {
        // Shows that the chain really got as far as the chosen call. Without this, a row that
        // answers S_FALSE at a call number beyond the end of its chain would pass without having
        // tested anything.
        EXPECT_GE(graph.Calls(), c.failAt);
    }
    // Read from the host's real graph after the export object is released, so these are the
    // filters that the graph itself still holds.
    EXPECT_EQ(host.FilterNames(), c.left);
    // The Flash writers make their file when they are created, after the video side is joined
    // (the fifth graph call is the writer's adding): a failure before that leaves no file.
    if (c.type == ORVANTIS_EXPORT_FLV || c.type == ORVANTIS_EXPORT_SWF) {
        // FlvJoinEncoderToMuxer fails at call 4 and must leave no file; FlvAddWriter fails at call
        // 5, when the writer already exists, so its file does too. The first condition covers rows
        // such as SwfGoesOnPastADuplicateName, where failAt is 1 but the chain runs to its end.
        EXPECT_EQ(std::filesystem::exists(dir.file("out")), SUCCEEDED(c.expected) || c.failAt >= 5);
    }

    // Filters write to the same log, so the entries are narrowed to those of the front end's
    // source file. The name is compared exactly, with its leading dot and backslash.
    std::vector<LogEntry> mine;
    for (const LogEntry& entry : capture.log.entries())
        if (entry.file == ".\\Orvantis.cpp") mine.push_back(entry);
    for (const LogEntry& entry : mine) {
        EXPECT_TRUE(entry.level == 0 || entry.level == 2) << entry.level;
        EXPECT_GT(entry.line, 0);
    }
    if (SUCCEEDED(c.expected)) {
        std::vector<std::wstring> texts;
        for (const LogEntry& entry : mine)
            texts.push_back(entry.text);
        // Compares the whole list, so an extra, missing or reordered trace fails the row, and so
        // does an error entry.
        EXPECT_EQ(texts, SuccessTraces(c.type));
        // Has to leave here: the checks below build a string from the row's text, which is null
        // when success is expected.
        return;
    }
    // Fatal, because the code below reads the last entry and the one before it. Two is the least a
    // failed export writes: the creation trace and the error.
    ASSERT_GE(mine.size(), 2u);
    const LogEntry& last = mine.back();
    EXPECT_EQ(last.level, 2);
    // The match is exact, with nothing allowed after the closing quote. Only two failure codes
    // occur in the table, so a row expecting a third would need its name added to this choice.
    EXPECT_EQ(last.text, std::wstring(c.text) +
                             HresultLine(c.expected, c.expected == E_ABORT ? L"E_ABORT" : L"E_UNEXPECTED"));
    // Counted over the whole log and not just the front end's entries, so an error reported by a
    // filter as well would fail the row.
    EXPECT_EQ(ErrorEntries(capture.log).size(), 1u);
    const std::wstring& before = mine[mine.size() - 2].text;
    if (c.type == ORVANTIS_EXPORT_WMV) {
        // WMV writes one more trace on its way out, and it must come directly before the error
        // entry.
        EXPECT_EQ(before, L"COrvant_WMV::RenderPins catch");
    }
    // The SWF chain's closing trace belongs to success only. For the other formats the check holds
    // trivially.
    for (const LogEntry& entry : mine)
        EXPECT_NE(entry.text, L"COrvant_SWF::RenderPins End");
}

INSTANTIATE_TEST_SUITE_P(Steps, ExportStepFailures, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             // Rows are named after their step, so a failure points at it
                             // directly. gtest wants these names unique and made of letters,
                             // digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
