// FlvWriter as a filter: the file it creates, the failure to create one, what it writes behind the
// multiplexer, the events at the end of the stream and a write that fails.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "FLVMux/FlvMux.h"
#include "FLVMux/flv_test_tags.h"
#include "Filters/FlvWriter.h"
#include "support/capture_log.h"
#include "support/graph_helpers.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {

const std::vector<uint8_t> kHeaderWithSound = {0x46, 0x4C, 0x56, 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
const std::vector<uint8_t> kHeaderVideoOnly = {0x46, 0x4C, 0x56, 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};

// The factory's reference goes straight into the CComPtr, which releases it. Callers that need the
// result code pass phr; the others get only the pointer.
CComPtr<IBaseFilter> MakeWriter(const std::string& path, bool sound, HRESULT* phr = nullptr) {
    CComPtr<IBaseFilter> writer;
    const HRESULT hr = CreateFlvWriter(CStringW::FromUtf8(path), sound, reinterpret_cast<void**>(&writer));
    if (phr) *phr = hr;
    return writer;
}

TEST(FlvWriter, CreatesTheFileWithItsHeaderAndReplacesAnOldOne) {
    TempFolder dir;
    for (bool sound : {true, false}) {
        const std::string path = dir.file(sound ? "sound.flv" : "silent.flv");
        {
            // Longer than the 13-byte header, so leftovers of the old file would show in the
            // comparison.
            std::vector<uint8_t> old(5000, 0xEE);
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(old.data(), 1, old.size(), f);
            std::fclose(f);
        }
        HRESULT hr = E_FAIL;
        CComPtr<IBaseFilter> writer = MakeWriter(path, sound, &hr);
        ASSERT_EQ(hr, S_OK);
        // Read while the writer is still alive: the header has to be on disk as soon as the
        // factory returns.
        EXPECT_EQ(ReadFileBytes(path), sound ? kHeaderWithSound : kHeaderVideoOnly);
        CLSID clsid;
        EXPECT_EQ(writer->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_FlvWriter);
        CComPtr<IPin> pin = PinOf(writer, PINDIR_INPUT, 0);
        PIN_INFO info = {};
        pin->QueryPinInfo(&info);
        // QueryPinInfo hands back pFilter with a reference added, which would keep the writer
        // alive if it were not released.
        info.pFilter->Release();
        EXPECT_EQ(std::wstring(info.achName), L"Stream in");
        EXPECT_EQ(PinOf(writer, PINDIR_INPUT, 1), nullptr);
        EXPECT_EQ(PinOf(writer, PINDIR_OUTPUT, 0), nullptr);
        // Any type is taken.
        CMediaType video(&MEDIATYPE_Video);
        EXPECT_EQ(pin->QueryAccept(&video), S_OK);
    }
}

TEST(FlvWriter, AFileThatCannotBeCreatedFailsTheFactoryAndIsLogged) {
    ScopedCaptureLog capture;
    TempFolder dir;
    // Starts as a non-null value, so the null expected below proves that the factory cleared it.
    void* writer = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateFlvWriter(CStringW::FromUtf8(dir.file("missing/out.flv")), TRUE, &writer),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(writer, nullptr);
    const auto entries = capture.log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 2);
    EXPECT_EQ(entries[0].text, L"Can't create FLV file");
    EXPECT_EQ(entries[0].file, ".\\Filters\\FlvWriter.cpp");
    EXPECT_GT(entries[0].line, 0);
}

// The multiplexer (without sound) before the writer in a running graph.
struct WriterRig {
    // Members are destroyed in reverse order of declaration: the pin and the filters let go first,
    // then the graph, and the pool goes after everything that may hold its samples.
    explicit WriterRig(const std::string& path) : path(path), writer(MakeWriter(path, false)) {
        EXPECT_EQ(CreateFlvMux(FALSE, 25, reinterpret_cast<void**>(&mux)), S_OK);
        graph.Add(mux, L"Mux");
        graph.Add(writer, L"Writer");
        EXPECT_EQ(graph.Join(mux, 0, writer, 0), S_OK);
        PinOf(mux, PINDIR_INPUT, 0).CopyTo(&video);
    }
    HRESULT Picture(size_t n) {
        return CComQIPtr<IMemInputPin>(video)->Receive(pool.Sample(std::vector<uint8_t>(n, 0x5A), true));
    }
    std::string path;
    SamplePool pool{2, 4096};
    TestGraph graph;
    CComPtr<IBaseFilter> mux, writer;
    CComPtr<IPin> video;
};

TEST(FlvWriter, WritesWhatTheMultiplexerDeliversAndReportsTheEnd) {
    TempFolder dir;
    WriterRig rig(dir.file("out.flv"));
    ASSERT_EQ(rig.graph.control->Run(), S_OK);
    // The empty picture in the middle must still get a tag of its own and take up its place in
    // time.
    for (size_t n : {100, 0, 300})
        EXPECT_EQ(rig.Picture(n), S_OK);
    EXPECT_EQ(rig.video->EndOfStream(), S_OK);
    LONG code = 0;
    EXPECT_EQ(rig.graph.events->WaitForCompletion(5000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // The completion just waited for is still expected in the queue, followed by EC_USERABORT.
    // Draining here also empties the queue, so the count below sees the second end alone.
    std::vector<LONG> events = rig.graph.DrainEvents();
    EXPECT_EQ(events, (std::vector<LONG>{EC_COMPLETE, EC_USERABORT}));
    // A second end raises both again.
    EXPECT_EQ(PinOf(rig.writer, PINDIR_INPUT, 0)->EndOfStream(), S_OK);
    events = rig.graph.DrainEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), EC_USERABORT), 1);
    EXPECT_EQ(rig.pool.Outstanding(), 0);

    // The file is complete while the graph still holds the writer.
    const std::vector<uint8_t> bytes = ReadFileBytes(rig.path);
    // Must stop the test here if the file is shorter, since the iterators at begin() + 13 would be
    // invalid.
    ASSERT_GE(bytes.size(), 13u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 13), kHeaderVideoOnly);
    const auto tags = flvtest::ParseTags(std::vector<uint8_t>(bytes.begin() + 13, bytes.end()));
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].payload.size(), 100u);
    EXPECT_EQ(tags[1].payload.size(), 0u);
    EXPECT_EQ(tags[2].payload.size(), 300u);
    // At 25 pictures a second each lasts 40 ms, so the third starts at 2 * 40 = 80.
    EXPECT_EQ(tags[2].time, 80u);
    rig.graph.control->Stop();
}

TEST(FlvWriter, ASampleRefusedWhileStoppedIsReleasedAndNotWritten) {
    TempFolder dir;
    CComPtr<IBaseFilter> writer = MakeWriter(dir.file("out.flv"), true);
    CComQIPtr<IMemInputPin> pin(PinOf(writer, PINDIR_INPUT, 0));
    SamplePool pool(1, 64);
    IMediaSample* sample = pool.Sample(std::vector<uint8_t>(64, 1)).Detach(); // its reference goes to the pin
    EXPECT_EQ(pin->Receive(sample), VFW_E_WRONG_STATE);
    EXPECT_EQ(pool.Outstanding(), 0);
    // The null check comes before the state check: the filter is still stopped, yet the answer is
    // E_POINTER.
    EXPECT_EQ(pin->Receive(nullptr), E_POINTER);
    EXPECT_EQ(ReadFileBytes(dir.file("out.flv")), kHeaderWithSound);
}

// Files of this process may grow to limit bytes while it lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error instead, so this has to come before the limit is lowered.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = m_old;
        // Only the soft limit changes. An unprivileged process could not raise a lowered hard
        // limit again, and the destructor would fail to restore it.
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old handler returns, so at no point can the signal strike
        // with its default action while the low limit holds.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

TEST(FlvWriter, AWriteThatFailsAbortsTheExport) {
    TempFolder dir;
    WriterRig rig(dir.file("out.flv"));
    ASSERT_EQ(rig.graph.control->Run(), S_OK);
    {
        // A picture of 100 bytes takes 116 in the file: 11 of tag header, 1 codec byte, the
        // payload and 4 of PreviousTagSize. The first ends at 13 + 116 = 129, within the 163
        // allowed; the second would need 245 and fails. The last takes only 26 and would have
        // fitted directly behind the first, at 155.
        FileSizeLimit limit(13 + 150);
        EXPECT_EQ(rig.Picture(100), S_OK);
        EXPECT_EQ(rig.Picture(100), S_OK); // the writer's failure goes to the graph, not to the mux
        EXPECT_EQ(rig.Picture(10), S_OK);
    }
    LONG code = 0;
    // No end of stream is sent in this test, so it is the abort that must end the wait.
    EXPECT_EQ(rig.graph.events->WaitForCompletion(5000, &code), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    std::vector<LONG> events = rig.graph.DrainEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), EC_ERRORABORT), 1) << "reported once";
    // Nothing is written after the failure, not even what would fit.
    EXPECT_LE(ReadFileBytes(rig.path).size(), 13u + 150u);
    EXPECT_EQ(rig.pool.Outstanding(), 0);
    rig.graph.control->Stop();
}

} // namespace
