// Two WMV exports running at once in one process, one with the host's sound and one with the
// silence source: the end of one export's video must not end the other's silence. And eight
// first-time exports of the sample host started at once: each makes (or finds made) the user's
// profile folder and its copy of the profile, or reads the all-users one where it lies, and none
// writes into the current folder.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "orvantis/orvantis.h"
#include "support/ffprobe.h"
#include "support/graph_helpers.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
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

struct ManyAtOnceCase {
    const char* name;
    // The user's data folder as the exports see it: a fresh folder, a file, or none at all.
    enum { FreshFolder, AFile, Unset } userData;
};

class WmvManyFirstExports : public testing::TestWithParam<ManyAtOnceCase> {};

TEST_P(WmvManyFirstExports, AllSucceedAndLeaveNothingInTheCurrentFolder) {
    const ManyAtOnceCase& c = GetParam();
    TempFolder user, here, out;
    std::optional<std::string> dataHome, home;
    if (c.userData == ManyAtOnceCase::FreshFolder) dataHome = user.path();
    if (c.userData == ManyAtOnceCase::AFile) {
        std::ofstream(user.file("file")) << "x";
        dataHome = user.file("file");
    }
    ScopedEnv xdg("XDG_DATA_HOME", dataHome), homeVar("HOME", home);
    // The build tree's profiles, found from where the libraries lie.
    ScopedEnv common("ORVANTIS_COMMON_APPDATA", std::nullopt);
    ScopedCurrentFolder cwd(here.path());
    const std::string host = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";
    std::vector<std::unique_ptr<RunningProgram>> exports;
    for (int i = 0; i < 8; ++i)
        exports.push_back(std::make_unique<RunningProgram>(
            std::vector<std::string>{host, "--type", "wmv", "--size", "64x48", "--duration", "1", "-o",
                                     out.file(std::to_string(i) + ".wmv")}));
    for (size_t i = 0; i < exports.size(); ++i) {
        SCOPED_TRACE("export " + std::to_string(i));
        ASSERT_TRUE(exports[i]->Started());
        EXPECT_EQ(exports[i]->Wait(), 0) << exports[i]->Error();
        auto video = Probe({"-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_name,width",
                            out.file(std::to_string(i) + ".wmv")});
        EXPECT_EQ(video["codec_name"], "wmv2");
        EXPECT_EQ(video["width"], "64");
    }
    EXPECT_TRUE(std::filesystem::is_empty(here.path()));
    if (c.userData == ManyAtOnceCase::FreshFolder) {
        // One copy, whole, and nothing beside it.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(user.file("Torvel/WMVConfig")))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"wmv-any-size.prx"});
        EXPECT_EQ(ReadFileBytes(user.file("Torvel/WMVConfig/wmv-any-size.prx")),
                  ShippedProfile("wmv-any-size.prx"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WmvManyFirstExports,
                         testing::Values(ManyAtOnceCase{"FreshUserFolder", ManyAtOnceCase::FreshFolder},
                                         ManyAtOnceCase{"DataHomeIsAFile", ManyAtOnceCase::AFile},
                                         ManyAtOnceCase{"NeitherDataHomeNorHome", ManyAtOnceCase::Unset}),
                         [](const testing::TestParamInfo<ManyAtOnceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
