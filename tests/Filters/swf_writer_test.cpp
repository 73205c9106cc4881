// The SWF file writer as a filter: the file it makes with its factory, the factory's failures,
// the samples it writes and releases, its end of stream with the events and traces in order, and
// a write failure that must not pass for success.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "Filters/SwfWriter.h"
#include "SWFMux/SwfMux.h"
#include "support/capture_log.h"
#include "support/sample_feeder.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {
using Bytes = std::vector<uint8_t>;
// The log entries of the writer carry this path as their file, and writerEntries compares with it
// exactly. A change in its spelling would empty the lists that the log checks count.
const std::string kSource = ".\\Filters\\SwfWriter.cpp";

// The head of a 320 x 240, 10 fps movie on white with stereo sound at 44,100 Hz.
const Bytes kHead = {0x46, 0x57, 0x53, 0x06, 0x00, 0x00, 0x00, 0x04, 0x70, 0x00, 0x0C, 0x80, 0x00, 0x00, 0x96,
                     0x00, 0x00, 0x0A, 0xFF, 0xFF, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x0A, 0x0F, 0x63, 0x00, 0xFF,
                     0xFF, 0x40, 0x01, 0xF0, 0x00, 0x00, 0x02, 0x84, 0x04, 0x0F, 0x2F, 0x3A, 0x11};

// The defaults describe the movie of kHead, so a test that compares with kHead must leave them as
// they are. Tests also fill the struct by position, as in {file, 16, 16, 0, false}, which ties
// them to the order of the fields.
struct WriterArgs {
    std::string file;
    int width = 320, height = 240, fps = 10;
    bool audio = true;
    int rate = 44100;
};

// The rate goes in twice and the colour is fixed to the white of kHead. Changing a fixed argument
// here can change the head that the tests compare byte for byte.
HRESULT createWriter(const WriterArgs& a, IBaseFilter** ppFilter, bool compress = false) {
    return CreateSwfWriter(CStringW::FromUtf8(a.file), compress, a.width, a.height, a.fps, 0x00FFFFFF, 100,
                           reinterpret_cast<void**>(ppFilter), a.audio, a.rate, true, a.rate);
}

// Reads bytes 4 to 7 with the lowest byte first, so 0x2D 0x00 0x00 0x00 gives 45. A file of fewer
// than 8 bytes gives 0 instead of a read past its end.
uint32_t fileLengthField(const Bytes& f) {
    return f.size() < 8 ? 0
                        : uint32_t(f[4]) | uint32_t(f[5]) << 8 | uint32_t(f[6]) << 16 | uint32_t(f[7]) << 24;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Hands a sample to the writer as the multiplexer does: with its reference.
HRESULT handOver(IBaseFilter* writer, SampleFeeder& feeder, const Bytes& bytes) {
    // The pin comes from the filter on each call, so the same helper serves a writer in a graph,
    // one outside it and one without a file.
    CComQIPtr<IMemInputPin> input(PinOf(writer, PINDIR_INPUT, 0));
    // Detach gives up the smart pointer's reference without releasing it. From here the writer
    // owns it, and Outstanding can return to 0 only if Receive lets it go on each of its paths.
    return input->Receive(feeder.Make(bytes).Detach());
}

// Keeps the order in which the entries were logged, as the tests compare them by index. Entries
// from other sources, such as the multiplexer, drop out.
std::vector<LogEntry> writerEntries(const CaptureLog& log) {
    std::vector<LogEntry> mine;
    for (const LogEntry& e : log.entries())
        if (e.file == kSource) mine.push_back(e);
    return mine;
}
} // namespace

TEST(SwfWriterFilter, TheFactoryWritesTheHeadAndTheWriterFinishesTheFileWhenItGoes) {
    TempFolder dir;
    WriterArgs a{dir.file("head.swf")};
    CComPtr<IBaseFilter> writer;
    ASSERT_EQ(createWriter(a, &writer), S_OK);
    // The writer still has the file open here, so the head must have reached the file by the time
    // the factory returns, not wait in a buffer.
    EXPECT_EQ(ReadFileBytes(a.file), kHead) << "the head is there before the graph runs";
    // This drops the only reference, so the destructor has to finish the file: no end of stream
    // was ever sent.
    writer.Release(); // a graph that never ended its stream
    Bytes file = ReadFileBytes(a.file);
    // The head has 43 bytes and END adds 2, which makes 45.
    ASSERT_EQ(file.size(), kHead.size() + 2);
    // kHead holds another value in bytes 4 to 7, so a match shows that the writer went back and
    // filled in the length.
    EXPECT_EQ(fileLengthField(file), file.size());
    EXPECT_EQ(Bytes(file.end() - 2, file.end()), (Bytes{0x00, 0x00}));
}

TEST(SwfWriterFilter, FactoryFailuresLeaveNoFilter) {
    TempFolder dir;
    struct Case {
        const char* what;
        WriterArgs args;
        HRESULT expected;
        bool logged; // "Can't create Swf file", then "Bad ~SwfWriter"
    } cases[] = {
        {"a folder that does not exist",
         {dir.file("missing/out.swf")},
         HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
         true},
        {"a folder as the file", {dir.path()}, E_ACCESSDENIED, true},
        {"an empty name", {""}, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), true},
        {"a frame rate of 0 with sound", {dir.file("fps0.swf"), 320, 240, 0}, E_INVALIDARG, false},
        {"a negative frame rate with sound", {dir.file("fpsneg.swf"), 320, 240, -10}, E_INVALIDARG, false},
        {"a sample rate of 0", {dir.file("rate0.swf"), 320, 240, 10, true, 0}, E_INVALIDARG, false},
        {"a negative width", {dir.file("w.swf"), -1, 240}, E_INVALIDARG, false},
    };
    for (const Case& c : cases) {
        ScopedCaptureLog capture;
        // A value that is not null, so that the null check below proves that the factory clears
        // the pointer on failure and did not just leave it alone.
        void* filter = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateSwfWriter(CStringW::FromUtf8(c.args.file), false, c.args.width, c.args.height,
                                  c.args.fps, 0, 0, &filter, c.args.audio, c.args.rate, true, c.args.rate),
                  c.expected)
            << c.what;
        EXPECT_EQ(filter, nullptr) << c.what;
        std::vector<LogEntry> entries = writerEntries(capture.log);
        if (c.logged) {
            // An ASSERT, since the lines below index both entries. The second one comes from the
            // destructor: the writer was built, could not create its file and was deleted again by
            // the factory.
            ASSERT_EQ(entries.size(), 2u) << c.what;
            EXPECT_EQ(entries[0].level, 2);
            EXPECT_EQ(entries[0].text, L"Can't create Swf file");
            EXPECT_EQ(entries[1].level, 2);
            EXPECT_EQ(entries[1].text, L"Bad ~SwfWriter");
        } else {
            EXPECT_TRUE(entries.empty()) << c.what;
            // Refused arguments leave no file behind, not even an empty one.
            EXPECT_FALSE(std::filesystem::exists(c.args.file)) << c.what;
        }
    }
    // The other arguments are valid, so the null output pointer is the sole cause of the error.
    EXPECT_EQ(CreateSwfWriter(CStringW::FromUtf8(dir.file("x.swf")), false, 320, 240, 10, 0, 0, nullptr, true,
                              44100, true, 44100),
              E_POINTER);
}

TEST(SwfWriterFilter, ADiskWithNoRoomFailsTheFactory) {
    // On Linux this device opens like a file, but each write to it fails for lack of space. The
    // factory therefore gets past the opening and has to notice that writing the head failed.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CComPtr<IBaseFilter> writer;
    EXPECT_EQ(createWriter({"/dev/full"}, &writer), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    EXPECT_EQ(writer.p, nullptr);
}

// FactoryFailuresLeaveNoFilter has the same frame rate refused with sound. Only the sound makes 0
// an error.
TEST(SwfWriterFilter, WithoutSoundAFrameRateOf0IsWrittenAsIs) {
    TempFolder dir;
    WriterArgs a{dir.file("still.swf"), 16, 16, 0, false};
    CComPtr<IBaseFilter> writer;
    ASSERT_EQ(createWriter(a, &writer), S_OK);
    Bytes file = ReadFileBytes(a.file);
    ASSERT_GE(file.size(), 16u);
    // A RECT of 5 + 4 x 10 bits (6 bytes), then FrameRate 0.0.
    EXPECT_EQ(file[14], 0x00);
    EXPECT_EQ(file[15], 0x00);
    EXPECT_EQ(file[16], 0xFF); // FrameCount
}

TEST(SwfWriterFilter, InterfacesPinAndTypes) {
    TempFolder dir;
    CComPtr<IBaseFilter> filter;
    ASSERT_EQ(createWriter({dir.file("i.swf")}, &filter), S_OK);
    // The object's own methods are not on IBaseFilter. The cast holds because the factory makes a
    // SwfWriter, and the pointer is borrowed from filter.
    auto* writer = static_cast<SwfWriter*>(static_cast<IBaseFilter*>(filter));
    EXPECT_EQ(std::wstring(writer->GetObjectName()), L"Swf File Writer");
    CLSID clsid;
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_SwfWriter);
    CComPtr<IMediaSeeking> seeking;
    EXPECT_EQ(filter->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), E_NOINTERFACE);
    EXPECT_EQ(writer->NonDelegatingQueryInterface(IID_IBaseFilter, nullptr), E_POINTER);
    EXPECT_EQ(writer->GetPinCount(), 1);
    EXPECT_EQ(std::wstring(writer->GetPin(0)->Name()), L"In");
    // The writer stores bytes without looking at them, so even an empty media type will do; a null
    // pointer alone is refused.
    for (const CMediaType& mt : {CMediaType(&MEDIATYPE_Stream), VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32),
                                 PcmType(44100, 2), CMediaType()})
        EXPECT_EQ(writer->CheckMediaType(&mt), S_OK);
    EXPECT_EQ(writer->CheckMediaType(nullptr), E_POINTER);
}

TEST(SwfWriterFilter, SamplesAreWrittenUnchangedAndEveryOneIsReleased) {
    TempFolder dir;
    WriterArgs a{dir.file("frames.swf")};
    SampleFeeder feeder;
    const Bytes one = {0x40, 0x00}, two(3000, 0xAB);
    {
        // The end of this block drops the pin and the writer, which finishes the file. Reading it
        // any earlier would miss END and the final length.
        CComPtr<IBaseFilter> writer;
        ASSERT_EQ(createWriter(a, &writer), S_OK);
        // Stopped, outside a graph: samples are written as they come.
        EXPECT_EQ(handOver(writer, feeder, one), S_OK);
        // Checked straight after the call: the sample is written and released before Receive
        // returns, not queued.
        EXPECT_EQ(feeder.Outstanding(), 0);
        EXPECT_EQ(handOver(writer, feeder, two), S_OK);
        // An empty sample succeeds and adds nothing, which is why the expected bytes below leave
        // it out.
        EXPECT_EQ(handOver(writer, feeder, {}), S_OK);
        EXPECT_EQ(feeder.Outstanding(), 0);
        CComQIPtr<IMemInputPin> input(PinOf(writer, PINDIR_INPUT, 0));
        EXPECT_EQ(input->Receive(nullptr), E_POINTER);
    }
    Bytes file = ReadFileBytes(a.file);
    EXPECT_EQ(file.size(), kHead.size() + one.size() + two.size() + 2);
    Bytes expected = concat({kHead, one, two, {0x00, 0x00}});
    // Puts the final length into the copied head, lowest byte first. With 43 + 2 + 3000 + 2 = 3047
    // bytes, or 0x0BE7, the field becomes E7 0B 00 00.
    for (int i = 0; i < 4; ++i)
        expected[size_t(4 + i)] = uint8_t(expected.size() >> (8 * i));
    EXPECT_EQ(file, expected);

    // A writer without its file still takes over and releases what it is given.
    ScopedCaptureLog capture;
    // Built directly, because the factory would delete a writer that has no file. CreationResult
    // keeps the error that the factory would have returned.
    auto* orphan = new SwfWriter(CStringW::FromUtf8(dir.file("none/x.swf")), false, SwfMovieFormat{});
    EXPECT_TRUE(FAILED(orphan->CreationResult()));
    CComPtr<IBaseFilter> filter;
    orphan->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    // The missing file does not show in the result of Receive.
    EXPECT_EQ(handOver(filter, feeder, two), S_OK);
    EXPECT_EQ(feeder.Outstanding(), 0);
}

TEST(SwfWriterFilter, EndOfStreamFinishesTheFileThenSendsTheEventsInOrder) {
    TempFolder dir;
    WriterArgs a{dir.file("end.swf")};
    a.audio = false;
    ScopedCaptureLog capture;
    CComPtr<IGraphBuilder> graph;
    ASSERT_EQ(graph.CoCreateInstance(CLSID_FilterGraph), S_OK);
    CComPtr<IBaseFilter> mux, writer;
    ASSERT_EQ(CreateSwfMux(FALSE, 44100, 10, reinterpret_cast<void**>(&mux)), S_OK);
    ASSERT_EQ(createWriter(a, &writer), S_OK);
    graph->AddFilter(mux, L"Swf Muxer");
    graph->AddFilter(writer, L"Swf File Writer");
    ASSERT_EQ(graph->ConnectDirect(PinOf(mux, PINDIR_OUTPUT, 0), PinOf(writer, PINDIR_INPUT, 0), nullptr),
              S_OK);
    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    // By default the graph manager keeps EC_COMPLETE to itself and posts one of its own once all
    // renderers are done. The count and order of the events below rely on seeing them singly.
    ASSERT_EQ(events->CancelDefaultHandling(EC_COMPLETE), S_OK); // every EC_COMPLETE as it is sent
    ASSERT_EQ(control->Run(), S_OK);

    SampleFeeder feeder;
    CComPtr<IPin> video = PinOf(mux, PINDIR_INPUT, 0);
    CComQIPtr<IMemInputPin> videoIn(video);
    // No Detach here: the multiplexer's input leaves the caller's reference with the caller,
    // unlike the writer's input in handOver.
    EXPECT_EQ(videoIn->Receive(feeder.Make(Bytes(20, 0x11))), S_OK);
    // Taken after the frame and before the end, so the growth measured below can come from END
    // alone.
    size_t before = ReadFileBytes(a.file).size();
    EXPECT_EQ(video->EndOfStream(), S_OK);

    Bytes file = ReadFileBytes(a.file);
    EXPECT_EQ(file.size(), before + 2) << "END follows the frame";
    EXPECT_EQ(fileLengthField(file), file.size()) << "finished while the writer still exists";

    struct Event {
        LONG code;
        LONG_PTR p1, p2;
    };
    std::vector<Event> got;
    Event e;
    // Reads until 200 ms pass without an event, so one event too many fails the count as surely as
    // one too few.
    while (events->GetEvent(&e.code, &e.p1, &e.p2, 200) == S_OK)
        got.push_back(e);
    auto self = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(writer));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].code, EC_COMPLETE); // the renderer base's, while running
    EXPECT_EQ(got[0].p1, S_OK);
    EXPECT_EQ(got[0].p2, self);
    EXPECT_EQ(got[1].code, EC_COMPLETE);
    EXPECT_EQ(got[1].p1, 0);
    EXPECT_EQ(got[1].p2, self); // the platform names the filter that completes
    EXPECT_EQ(got[2].code, EC_USERABORT);
    EXPECT_EQ(got[2].p1, 0);
    EXPECT_EQ(got[2].p2, 0);

    std::vector<LogEntry> entries = writerEntries(capture.log);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, L"SwfWriter::EndOfStream Beg");
    EXPECT_EQ(entries[1].text, L"SwfWriter::EndOfStream End");
    for (const LogEntry& entry : entries) {
        EXPECT_EQ(entry.level, 0);
        EXPECT_GT(entry.line, 0);
    }

    // After the end, frames are taken and released but not written.
    EXPECT_EQ(videoIn->Receive(feeder.Make(Bytes(20, 0x22))), S_OK);
    EXPECT_EQ(ReadFileBytes(a.file), file);
    EXPECT_EQ(feeder.Outstanding(), 0);
    control->Stop();
}

// A file that stops taking bytes half-way must fail the export instead of ending it in success.
TEST(SwfWriterFilter, AWriteFailureAbortsTheGraph) {
    TempFolder dir;
    WriterArgs a{dir.file("short.swf")};
    CComPtr<IGraphBuilder> graph;
    ASSERT_EQ(graph.CoCreateInstance(CLSID_FilterGraph), S_OK);
    CComPtr<IBaseFilter> writer;
    ASSERT_EQ(createWriter(a, &writer), S_OK);
    // Being in a graph gives the writer somewhere to send its events. The input stays unconnected,
    // as handOver calls it directly.
    graph->AddFilter(writer, L"Swf File Writer");
    CComQIPtr<IMediaEventEx> events(graph);

    rlimit old = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the writer can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The limit is 43 + 100 = 143 bytes. The first sample ends at 93 and fits; 500 more bytes do
    // not.
    small.rlim_cur = kHead.size() + 100; // files of this process grow no further
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SampleFeeder feeder;
    // The results are kept and checked only after the limit is back. The limit holds for the whole
    // process, and an ASSERT that returned early would leave it in force for later tests.
    HRESULT first = handOver(writer, feeder, Bytes(50, 0x01));
    HRESULT second = handOver(writer, feeder, Bytes(500, 0x02));
    HRESULT third = handOver(writer, feeder, Bytes(500, 0x03));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(first, S_OK);
    // Receive reports success even for the samples that did not fit. The failure reaches the
    // application as an event of the graph.
    EXPECT_EQ(second, S_OK);
    EXPECT_EQ(third, S_OK);
    EXPECT_EQ(feeder.Outstanding(), 0);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // A timeout of 0 is enough, as the event was sent before Receive returned.
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    EXPECT_EQ(HRESULT(p1), HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)) << "the cause: the file size limit";
    // The third sample came after the failure as well, yet the queue is empty: a second event
    // would show here.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT) << "reported once";
}
