// Graph files: saving a graph into a compound file and loading it into another graph manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GenericDShow/CommonUtils/GraphFiles.h"
#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "com/storage.h"
#include "dshow/graphpersist.h"
#include "dshow/persiststream.h"
#include "mfc/cstring.h"
#include "support/ffprobe.h"
#include "support/filter_names.h"
#include "support/frame_source.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {

// The test folder gives UTF-8 paths while the graph functions take wide ones. The result is a copy
// that outlives the temporary CStringW.
std::wstring wide(const std::string& s) {
    return CStringW::FromUtf8(s).GetString();
}

CComPtr<IGraphBuilder> newGraph() {
    CComPtr<IGraphBuilder> g;
    g.CoCreateInstance(CLSID_FilterGraph);
    return g;
}

// Uses EXPECT because ASSERT cannot leave a function that returns a value. On failure the test is
// marked failed and the caller gets a null pointer.
CComPtr<IBaseFilter> create(REFCLSID clsid) {
    CComPtr<IBaseFilter> f;
    EXPECT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f)),
        S_OK);
    return f;
}

// Null counts as not connected, so the result of a pin lookup can be passed straight in. The
// reference ConnectedTo hands out is dropped with peer.
bool connected(IPin* pin) {
    CComPtr<IPin> peer;
    return pin && SUCCEEDED(pin->ConnectedTo(&peer)) && peer;
}

// A failing ASSERT leaves this helper but not the test that called it. Binary mode writes the text
// byte for byte.
void writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A compound file whose "ActiveMovieGraph" stream holds the given bytes.
void writeGraphStream(const std::string& path, const std::vector<BYTE>& bytes) {
    CComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(wide(path).c_str(), STGM_CREATE | STGM_READWRITE, 0, &stg), S_OK);
    CComPtr<IStream> s;
    ASSERT_EQ(stg->CreateStream(L"ActiveMovieGraph", STGM_WRITE | STGM_CREATE, 0, 0, &s), S_OK);
    // With no bytes the stream still exists, at length zero. That is the empty_stream case, and it
    // differs from a file that has no such stream.
    if (!bytes.empty()) {
        ASSERT_EQ(s->Write(bytes.data(), ULONG(bytes.size()), nullptr), S_OK);
    }
    // The stream is let go before the commit, and the storage itself at the end of the function,
    // so the file is closed when a test loads it.
    s.Release();
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
}

// Builds graph streams field by field, as the format describes them.
struct GraphStream {
    // The methods append at the end and return the builder for chaining. Nothing is patched later,
    // so counts have to be written ahead of the items they count, and a wrong count is written as
    // given.
    std::vector<BYTE> b;
    GraphStream& Raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Low byte first, whatever the byte order of the machine: 900 is 0x384 and becomes 84 03 00
    // 00.
    GraphStream& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(BYTE(v >> (8 * i)));
        return *this;
    }
    // Sixteen bytes: the three number fields low byte first, then Data4 in its stored order.
    GraphStream& Guid(const GUID& g) {
        U32(g.Data1);
        b.push_back(BYTE(g.Data2));
        b.push_back(BYTE(g.Data2 >> 8));
        b.push_back(BYTE(g.Data3));
        b.push_back(BYTE(g.Data3 >> 8));
        b.insert(b.end(), g.Data4, g.Data4 + 8);
        return *this;
    }
    // The length counts bytes and there is no terminator: "In" becomes 02 00 00 00 followed by the
    // two letters.
    GraphStream& Text(const std::string& s) { return U32(uint32_t(s.size())).Raw(s); }
    // Magic and version. The caller writes the filter count next.
    GraphStream& Head(uint32_t version = 1) { return Raw("OVGR").U32(version); }
    // The settings are stored with a length like the name, so a filter without any still takes
    // four zero bytes here.
    GraphStream& Filter(const GUID& clsid, const std::string& name, const std::string& data = "") {
        return Guid(clsid).Text(name).Text(data);
    }
    // The fixed part is 64 bytes: three GUIDs of 16 and four numbers of 4. The format block
    // follows, and cbFormat must be its true size, as that many bytes are read from pbFormat. The
    // pUnk member has no place in the stream.
    GraphStream& Type(const AM_MEDIA_TYPE& mt) {
        Guid(mt.majortype).Guid(mt.subtype).U32(mt.bFixedSizeSamples).U32(mt.bTemporalCompression);
        U32(mt.lSampleSize).Guid(mt.formattype).U32(mt.cbFormat);
        b.insert(b.end(), mt.pbFormat, mt.pbFormat + mt.cbFormat);
        return *this;
    }
    // Filters are named by their position in the stream, counted from 0, and pins by their names.
    // In sourceAndRenderer 0 is the source and 1 the renderer.
    GraphStream& Link(uint32_t up, const std::string& upPin, uint32_t down, const std::string& downPin,
                      const AM_MEDIA_TYPE& mt) {
        return U32(up).Text(upPin).U32(down).Text(downPin).Type(mt);
    }
};

CMediaType sourceType() {
    return VideoType(MEDIASUBTYPE_RGB24, kFrameSourceWidth, kFrameSourceHeight, 24, kFrameSourceFrameTime);
}

// Frame Source -> Null Renderer, written by hand.
GraphStream sourceAndRenderer() {
    // Stops after the filters. The caller must add the connection count, U32(0) included, before
    // the stream is complete.
    GraphStream s;
    s.Head().U32(2).Filter(CLSID_FrameSource, "Source").Filter(CLSID_NullRenderer, "Sink");
    return s;
}

DEFINE_GUID(kUnregistered, 0x0BADC1A5, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

TEST(LoadGraphFromFile, AStreamWrittenByTheBookLoads) {
    TempFolder dir;
    std::string path = dir.file("by hand.grf");
    GraphStream s = sourceAndRenderer();
    s.U32(1).Link(0, "Video", 1, "In", sourceType());
    writeGraphStream(path, s.b);
    CComPtr<IGraphBuilder> g = newGraph();
    ASSERT_EQ(Dsh::LoadGraphFromFile(g, wide(path).c_str()), S_OK);
    // The names and their order come from the stream.
    EXPECT_EQ(FilterNamesOf(g), (std::vector<std::wstring>{L"Source", L"Sink"}));
    CComPtr<IBaseFilter> src;
    g->FindFilterByName(L"Source", &src);
    EXPECT_TRUE(connected(PinOf(src, PINDIR_OUTPUT, 0)));
    // S_FALSE means unchanged: filling an empty graph from a file does not count as an edit.
    EXPECT_EQ(CComQIPtr<IPersistStream>(g)->IsDirty(), S_FALSE);
}

TEST(LoadGraphFromFile, APlainTextFileIsNoGraphFile) {
    TempFolder dir;
    std::string path = dir.file("notes.txt");
    writeFile(path, "Frame Source -> Null Renderer\n");
    CComPtr<IGraphBuilder> g = newGraph();
    EXPECT_EQ(Dsh::LoadGraphFromFile(g, wide(path).c_str()), E_FAIL);
    // A missing file gives the same code as one that is not a compound file.
    EXPECT_EQ(Dsh::LoadGraphFromFile(g, wide(dir.file("missing.grf")).c_str()), E_FAIL);
    EXPECT_TRUE(FilterNamesOf(g).empty());
}

TEST(LoadGraphFromFile, ACompoundFileWithoutAGraphStream) {
    TempFolder dir;
    std::string path = dir.file("other.stg");
    CComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(wide(path).c_str(), STGM_CREATE | STGM_READWRITE, 0, &stg), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    // Closes the file before the load opens it.
    stg.Release();
    CComPtr<IGraphBuilder> g = newGraph();
    // The storage opens but has no graph stream, so the error of the stream lookup comes through
    // instead of the E_FAIL given for a file that is no storage.
    EXPECT_EQ(Dsh::LoadGraphFromFile(g, wide(path).c_str()), STG_E_FILENOTFOUND);
}

// One stream and the exact code its load must return. The graph being left alone is checked by the
// test itself.
struct DamageCase {
    const char* label;
    std::vector<BYTE> stream;
    HRESULT hr;
};
// Cases print as their labels.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<BYTE> bytesOf(const GraphStream& s) {
    return s.b;
}

// Runs while googletest builds its list of tests, before a test body starts. Most streams are well
// formed up to a single fault, so that the code returned can be tied to that fault.
std::vector<DamageCase> damageCases() {
    CMediaType video = sourceType();
    CMediaType pcm = PcmType(44100, 2);
    std::vector<DamageCase> cases;
    auto add = [&](const char* label, const GraphStream& s, HRESULT hr) {
        cases.push_back({label, bytesOf(s), hr});
    };
    add("empty_stream", GraphStream(), VFW_E_INVALID_FILE_FORMAT);
    add("wrong_magic", GraphStream().Raw("GRPH").U32(1).U32(0).U32(0), VFW_E_INVALID_FILE_FORMAT);
    add("unknown_version", GraphStream().Head(2).U32(0).U32(0), VFW_E_INVALID_FILE_VERSION);
    // Three filters are announced and one is written, so the reader runs out of bytes at the
    // second.
    add("more_filters_than_written", GraphStream().Head().U32(3).Filter(CLSID_NullRenderer, "Sink"),
        VFW_E_INVALID_FILE_FORMAT);
    // The count has to be refused as a bad format and not end in an attempt to make room for that
    // many filters.
    add("huge_filter_count", GraphStream().Head().U32(0xFFFFFFFF), VFW_E_INVALID_FILE_FORMAT);
    // The name claims 900 bytes and four follow.
    add("name_length_past_the_end", GraphStream().Head().U32(1).Guid(CLSID_NullRenderer).U32(900).Raw("Sink"),
        VFW_E_INVALID_FILE_FORMAT);
    add("data_length_past_the_end",
        GraphStream().Head().U32(1).Guid(CLSID_NullRenderer).Text("Sink").U32(0x7FFFFFFF).Raw("xx"),
        VFW_E_INVALID_FILE_FORMAT);
    // All 200 bytes are present, so it is the length itself that is refused. FILTER_INFO has room
    // for 128 characters, terminator included.
    add("name_too_long", GraphStream().Head().U32(1).Filter(CLSID_NullRenderer, std::string(200, 'n')).U32(0),
        VFW_E_INVALID_FILE_FORMAT);
    // The stream is well formed, and the failure to create the filter comes back with its own
    // code.
    add("unregistered_class", GraphStream().Head().U32(1).Filter(kUnregistered, "Stranger").U32(0),
        REGDB_E_CLASSNOTREG);
    // Positions 0 and 1 exist, 7 does not.
    add("connection_to_a_missing_filter", sourceAndRenderer().U32(1).Link(0, "Video", 7, "In", video),
        VFW_E_INVALID_FILE_FORMAT);
    add("more_connections_than_written", sourceAndRenderer().U32(2).Link(0, "Video", 1, "In", video),
        VFW_E_INVALID_FILE_FORMAT);
    // Spelled out because Type would write a format block to match its length. Here cbFormat says
    // 5000 and the stream ends there.
    add("format_length_past_the_end",
        GraphStream(sourceAndRenderer())
            .U32(1)
            .U32(0)
            .Text("Video")
            .U32(1)
            .Text("In")
            .Guid(MEDIATYPE_Video)
            .Guid(MEDIASUBTYPE_RGB24)
            .U32(1)
            .U32(0)
            .U32(0)
            .Guid(FORMAT_VideoInfo)
            .U32(5000),
        VFW_E_INVALID_FILE_FORMAT);
    // The graph is complete with no connections, so the load must also notice bytes left over
    // after it.
    add("trailing_bytes", sourceAndRenderer().U32(0).Raw("more"), VFW_E_INVALID_FILE_FORMAT);
    // A pin can be looked up once its filter exists, so this load fails with filters already
    // created, and they must not stay in the graph.
    add("pin_that_is_not_there", sourceAndRenderer().U32(1).Link(0, "Audio", 1, "In", video),
        VFW_E_NOT_FOUND);
    // Both pins exist, but the stored type is audio and the source delivers video.
    add("connection_the_pins_refuse", sourceAndRenderer().U32(1).Link(0, "Video", 1, "In", pcm),
        VFW_E_TYPE_NOT_ACCEPTED);
    add("data_the_filter_refuses",
        GraphStream().Head().U32(1).Filter(CLSID_FileWriter, "Writer", "\xFF\xFF").U32(0),
        VFW_E_INVALID_FILE_FORMAT);
    // Settings that no filter can take are an error and are not skipped.
    add("data_for_a_filter_without_settings",
        GraphStream().Head().U32(1).Filter(CLSID_NullRenderer, "Sink", "settings").U32(0),
        VFW_E_INVALID_FILE_FORMAT);
    return cases;
}

class DamagedGraphStream : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedGraphStream, FailsAndLeavesTheGraphAsItWas) {
    const DamageCase& c = GetParam();
    TempFolder dir;
    std::string path = dir.file("damaged.grf");
    writeGraphStream(path, c.stream);

    CComPtr<IGraphBuilder> g = newGraph();
    // A filter that was there first shows that a failed load removes its own additions and nothing
    // else.
    CComPtr<IBaseFilter> existing;
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT}), &existing);
    g->AddFilter(existing, L"Existing");
    CComQIPtr<IPersistStream> persist(g);
    // Read after AddFilter, which may itself change the state. The test compares with this value
    // and assumes neither answer.
    const HRESULT dirty = persist->IsDirty();

    HRESULT hr = Dsh::LoadGraphFromFile(g, wide(path).c_str());
    EXPECT_EQ(hr, c.hr);
    EXPECT_EQ(FilterNamesOf(g), (std::vector<std::wstring>{L"Existing"}));
    EXPECT_EQ(persist->IsDirty(), dirty);
}

INSTANTIATE_TEST_SUITE_P(Streams, DamagedGraphStream, testing::ValuesIn(damageCases()),
                         [](const testing::TestParamInfo<DamageCase>& i) {
                             return std::string(i.param.label);
                         });

TEST(LoadGraphFromFile, EveryCutOfAGoodStreamFailsAndAddsNothing) {
    GraphStream good = sourceAndRenderer();
    good.U32(1).Link(0, "Video", 1, "In", sourceType());
    CComPtr<IGraphBuilder> g = newGraph();
    CComQIPtr<IPersistStream> persist(g);
    // Stops one short of the full length, which would load. Each shorter length ends inside some
    // field or before one that is required.
    for (size_t keep = 0; keep < good.b.size(); ++keep) {
        CComPtr<IStream> cut;
        // TRUE makes the stream free its memory on its last release.
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &cut), S_OK);
        if (keep) cut->Write(good.b.data(), ULONG(keep), nullptr);
        LARGE_INTEGER zero = {};
        // Writing leaves the position at the end, and Load reads from where the stream stands.
        // Without the seek the cuts would all look empty.
        cut->Seek(zero, STREAM_SEEK_SET, nullptr);
        EXPECT_TRUE(FAILED(persist->Load(cut))) << keep << " bytes";
        // ASSERT, because the same graph serves for all lengths: filters left by one cut would
        // spoil the checks that follow.
        ASSERT_TRUE(FilterNamesOf(g).empty()) << keep << " bytes";
    }
}

TEST(LoadGraphFromFile, NotWhileTheGraphRuns) {
    TempFolder dir;
    std::string path = dir.file("graph.grf");
    // A good stream, so the running graph is the one reason left for the load to fail.
    writeGraphStream(path, sourceAndRenderer().U32(0).b);
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> src;
    TestStreamConfig endless;
    // Keeps the source from running out, so the graph is still running when the load is tried.
    endless.sampleCount = -1;
    TestSource::Create({endless}, &src);
    g->AddFilter(src, L"Running");
    ASSERT_EQ(g->Render(PinOf(src, PINDIR_OUTPUT, 0)), S_OK);
    CComQIPtr<IMediaControl> control(g);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(Dsh::LoadGraphFromFile(g, wide(path).c_str()), VFW_E_NOT_STOPPED);
    control->Stop();
    // The second filter was put in by Render, not by the refused load.
    EXPECT_EQ(FilterNamesOf(g), (std::vector<std::wstring>{L"Running", L"Null Renderer"}));
}

// --- SaveGraphToFile ------------------------------------------------------------------------

// A filter whose class cannot be told: a graph holding it cannot be saved.
class NamelessFilter : public CBaseFilter {
  public:
    NamelessFilter() : CBaseFilter(L"Nameless", nullptr, &m_lock, GUID_NULL) {}
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }
    // The saved form stores a class for each filter, so the save cannot go on without it.
    // SaveGraphToFile must pass this code on.
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }

  private:
    CCritSec m_lock;
};

TEST(SaveGraphToFile, ASaveReplacesTheFileAndClearsTheChangedState) {
    TempFolder dir;
    std::string path = dir.file("graph.grf");
    writeFile(path, "an older file");
    CComPtr<IGraphBuilder> first = newGraph();
    first->AddFilter(create(CLSID_NullRenderer), L"First");
    ASSERT_EQ(Dsh::SaveGraphToFile(first, wide(path).c_str()), S_OK);
    EXPECT_EQ(CComQIPtr<IPersistStream>(first)->IsDirty(), S_FALSE);

    CComPtr<IGraphBuilder> second = newGraph();
    second->AddFilter(create(CLSID_FrameSource), L"Second source");
    // The renderer was never added to this graph, so the call is refused and the graph stays as it
    // was.
    ASSERT_EQ(second->Render(PinOf(create(CLSID_NullRenderer), PINDIR_INPUT, 0)), VFW_E_NOT_IN_GRAPH);
    CComPtr<IBaseFilter> src;
    second->FindFilterByName(L"Second source", &src);
    // Render adds a Null Renderer and connects it, so the saved file holds a connection as well as
    // filters.
    ASSERT_EQ(second->Render(PinOf(src, PINDIR_OUTPUT, 0)), S_OK);
    ASSERT_EQ(Dsh::SaveGraphToFile(second, wide(path).c_str()), S_OK);

    CComPtr<IGraphBuilder> loaded = newGraph();
    ASSERT_EQ(Dsh::LoadGraphFromFile(loaded, wide(path).c_str()), S_OK);
    // Neither the text nor the first graph's filter has survived the second save.
    EXPECT_EQ(FilterNamesOf(loaded), (std::vector<std::wstring>{L"Second source", L"Null Renderer"}));
}

TEST(SaveGraphToFile, AFailingSaveLeavesThePreviousFile) {
    TempFolder dir;
    std::string path = dir.file("graph.grf");
    CComPtr<IGraphBuilder> good = newGraph();
    good->AddFilter(create(CLSID_NullRenderer), L"Kept");
    ASSERT_EQ(Dsh::SaveGraphToFile(good, wide(path).c_str()), S_OK);
    const std::string before = ReadWholeFile(path);

    CComPtr<IGraphBuilder> bad = newGraph();
    CComPtr<IBaseFilter> nameless;
    (new NamelessFilter)->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&nameless));
    bad->AddFilter(nameless, L"Nameless");
    EXPECT_EQ(Dsh::SaveGraphToFile(bad, wide(path).c_str()), E_NOTIMPL);
    // The changes are still unsaved, so the graph must keep reporting them.
    EXPECT_EQ(CComQIPtr<IPersistStream>(bad)->IsDirty(), S_OK);
    // Compares whole contents, so even a partly rewritten file would show.
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(Dsh::SaveGraphToFile(good, wide(dir.file("no folder/graph.grf")).c_str()), STG_E_PATHNOTFOUND);
}

// --- A saved graph runs again ---------------------------------------------------------------

// Frame Source -> (Color Space Converter) -> XviD MPEG-4 Codec -> AVI Mux -> File Writer.
void buildAviGraph(IGraphBuilder* g, const std::string& out) {
    CComPtr<IBaseFilter> src = create(CLSID_FrameSource), mux = create(CLSID_AviDest),
                         writer = create(CLSID_FileWriter);
    CComPtr<IBaseFilter> codec;
    ASSERT_TRUE(
        Dsh::FindFilterByFriendlyName(CLSID_VideoCompressorCategory, L"XviD MPEG-4 Codec", &codec, true));
    ASSERT_EQ(g->AddFilter(src, L"Frames"), S_OK);
    ASSERT_EQ(g->AddFilter(codec, L"Video codec"), S_OK);
    ASSERT_EQ(g->AddFilter(mux, L"Mux"), S_OK);
    ASSERT_EQ(g->AddFilter(writer, L"Writer"), S_OK);
    CComQIPtr<IFileSinkFilter> sink(writer);
    // The name is saved with the writer's settings. The loaded graph later writes to the same path
    // without being told it again.
    ASSERT_EQ(sink->SetFileName(wide(out).c_str(), nullptr), S_OK);
    // RGB24 frames reach the codec through the converter.
    ASSERT_EQ(g->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(codec, PINDIR_INPUT, 0)), S_OK);
    // The last argument asks for a direct connection. Just the connection into the codec may bring
    // in a further filter, which makes five in all.
    ASSERT_EQ(Dsh::ConnectFiltersManually(g, codec, 0, mux, 0, true), S_OK);
    ASSERT_EQ(Dsh::ConnectFiltersManually(g, mux, 0, writer, 0, true), S_OK);
}

// Waits at most 60 seconds. On a timeout code stays 0, so both checks fail. Completion does not
// stop the graph, so it is stopped here.
void runToTheEnd(IGraphBuilder* g) {
    CComQIPtr<IMediaControl> control(g);
    CComQIPtr<IMediaEvent> events(g);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(60000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
}

TEST(SavedGraph, LoadedIntoANewGraphManagerWritesTheSameFile) {
    TempFolder dir;
    const std::string out = dir.file("clip.avi"), graphFile = dir.file("chain.grf");
    std::vector<std::wstring> names;
    {
        // The block ends this graph, and with it the writer's hold on the clip, before the file is
        // read and removed.
        CComPtr<IGraphBuilder> original = newGraph();
        buildAviGraph(original, out);
        names = FilterNamesOf(original);
        ASSERT_EQ(names.size(), 5u); // with the converter the connection put in
        ASSERT_EQ(Dsh::SaveGraphToFile(original, wide(graphFile).c_str()), S_OK);
        runToTheEnd(original);
    }
    const std::vector<uint8_t> first = ReadFileBytes(out);
    ASSERT_FALSE(first.empty());
    // Without this the clip of the first run could stand in for one the loaded graph failed to
    // write.
    ASSERT_EQ(std::remove(out.c_str()), 0);

    CComPtr<IGraphBuilder> loaded = newGraph();
    ASSERT_EQ(Dsh::LoadGraphFromFile(loaded, wide(graphFile).c_str()), S_OK);
    EXPECT_EQ(FilterNamesOf(loaded), names);
    runToTheEnd(loaded);
    // Lets go of the writer before its file is read.
    loaded.Release();
    EXPECT_EQ(ReadFileBytes(out), first);

    // Equal bytes show that the two runs agree, not that the clip is playable. Counting frames
    // makes ffprobe decode the stream instead of trusting a number in the header.
    auto video = Probe({"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames", out});
    EXPECT_EQ(video["codec_name"], "mpeg4");
    EXPECT_EQ(video["width"], std::to_string(kFrameSourceWidth));
    EXPECT_EQ(video["height"], std::to_string(kFrameSourceHeight));
    EXPECT_EQ(video["nb_read_frames"], std::to_string(kFrameSourceFrames));
}

} // namespace
