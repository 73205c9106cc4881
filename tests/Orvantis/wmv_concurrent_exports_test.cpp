// Two WMV exports running at once in one process, one with the host's sound and one with the
// silence source: the end of one export's video must not end the other's silence.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "orvantis/orvantis.h"
#include "support/ffprobe.h"
#include "support/graph_helpers.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"
#include "support/wmv_folders.h"

namespace {

// The seconds of sound a file holds, as ffmpeg decodes it (44,100 Hz stereo out of the profile).
double SoundSeconds(const std::string& file) {
    ProgramResult r = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    return double(r.out.size()) / (44100 * 4);
}

struct Export {
    // frames of 40 ms; fill may hold a frame back.
    Export(const std::string& file, int frames, bool withSound, std::function<void(int)> beforeFrame = {}) {
        TestStreamConfig video;
        video.mediaType = VideoType(MEDIASUBTYPE_RGB32, 32, 32, 32, 400000);
        video.sampleCount = frames;
        video.fill = [beforeFrame](IMediaSample* s, int k) {
            if (beforeFrame) beforeFrame(k);
            BYTE* p = nullptr;
            s->GetPointer(&p);
            std::fill(p, p + s->GetSize(), BYTE(k * 9));
            return s->SetActualDataLength(s->GetSize());
        };
        std::vector<TestStreamConfig> streams{video};
        if (withSound) {
            TestStreamConfig sound;
            sound.mediaType = PcmType(44100, 2);
            sound.bufferSize = 4096;
            sound.sampleCount = frames * 4 * 44100 * 4 / 100 / 4096 + 1; // more than the video lasts
            streams.push_back(sound);
        }
        source = TestSource::Create(streams, &src);
        g.Add(src, L"Host Source");
        settings.m_nExportType = ORVANTIS_EXPORT_WMV;
        settings.m_strOutFileName = CStringW::FromUtf8(file);
        settings.m_strWMVProfile = L"any.prx";
        settings.m_nOutX = settings.m_nOutY = 32;
        COrvant* e = QV_CreateExportObject(&settings);
        hr = e ? e->RenderPins(g.builder, PinOf(src, PINDIR_OUTPUT, 0),
                               withSound ? PinOf(src, PINDIR_OUTPUT, 1).p : nullptr)
               : E_FAIL;
        if (e) e->Release();
    }
    TestGraph g;
    CComPtr<IBaseFilter> src;
    TestSource* source = nullptr;
    ExportSettings settings{};
    HRESULT hr = E_FAIL;
};

TEST(WmvConcurrentExports, EachSilenceLastsAsLongAsItsOwnVideo) {
    ScopedWmvFolders folders;
    folders.PutCommon("any.prx", Utf16Le(ProfileXml("%IMAGE_WIDTH%", "%IMAGE_HEIGHT%")));
    TempFolder dir;
    const std::string silent = dir.file("silent.wmv"), sounding = dir.file("sounding.wmv");

    // The silent export's video holds its 30th frame back until the other export has finished.
    std::mutex lock;
    std::condition_variable changed;
    bool otherDone = false;
    Export a(silent, 200, false, [&](int k) {
        if (k != 30) return;
        std::unique_lock<std::mutex> g(lock);
        changed.wait(g, [&] { return otherDone; });
    });
    Export b(sounding, 10, true);
    ASSERT_EQ(a.hr, S_OK);
    ASSERT_EQ(b.hr, S_OK);

    ASSERT_EQ(a.g.control->Run(), S_OK);
    ASSERT_TRUE(a.source->Stream(0)->WaitForFilled(30, 60000));
    // The other export completes and, not yet stopped, keeps its end of video signalled while
    // the silent one goes on.
    ASSERT_EQ(b.g.control->Run(), S_OK);
    LONG code = 0;
    ASSERT_EQ(b.g.events->WaitForCompletion(60000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    {
        std::lock_guard<std::mutex> g(lock);
        otherDone = true;
    }
    changed.notify_all();
    ASSERT_EQ(a.g.events->WaitForCompletion(60000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    a.g.control->Stop();
    b.g.control->Stop();

    for (const auto& [file, frames] : {std::pair{silent, 200}, std::pair{sounding, 10}}) {
        SCOPED_TRACE(file);
        auto video = Probe({"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                            "stream=codec_name,nb_read_frames", file});
        EXPECT_EQ(video["codec_name"], "wmv2");
        EXPECT_EQ(video["nb_read_frames"], std::to_string(frames));
        EXPECT_NEAR(SoundSeconds(file), frames * 0.04, 0.1);
    }
}

} // namespace
