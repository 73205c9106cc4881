// The WM ASF Writer stand-in: its pins made from a profile, the encoders it needs found at
// configuration, the input it takes, the ASF file it writes as the samples come (judged by
// ffprobe and ffmpeg), and the pacing that keeps its streams in step.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dshow/filters/asfpacer.h"
#include "dshow/filters/asfwriter.h"
#include "mfc/cstring.h"
#include "support/capture_log.h"
#include "support/ffprobe.h"
#include "support/graph_helpers.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"
#include "support/wmv_folders.h"
#include "wmf/wmsdk.h"

namespace {

CComPtr<IWMProfile> LoadProfile(const std::string& xml) {
    CComPtr<IWMProfileManager> manager;
    WMCreateProfileManager(&manager);
    CComPtr<IWMProfile> profile;
    EXPECT_EQ(manager->LoadProfileByData(CStringW::FromUtf8(xml).str().c_str(), &profile), S_OK);
    return profile;
}

// The video-only profile of a size.
std::string VideoOnlyXml(int w, int h) {
    std::string xml = ProfileXml(std::to_string(w), std::to_string(h));
    size_t a = xml.find(" <streamconfig"), b = xml.find(" <streamconfig", a + 1);
    return xml.erase(a, b - a);
}

struct Writer {
    Writer() {
        EXPECT_EQ(CoCreateInstance(CLSID_WMAsfWriter, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&filter)),
                  S_OK);
        config = filter;
        sink = filter;
    }
    CComPtr<IBaseFilter> filter;
    CComQIPtr<IConfigAsfWriter> config;
    CComQIPtr<IFileSinkFilter> sink;
};

std::wstring PinName(IPin* pin) {
    PIN_INFO info = {};
    pin->QueryPinInfo(&info);
    if (info.pFilter) info.pFilter->Release();
    return info.achName;
}

TEST(AsfWriter, OneInputPinPerProfileStreamInItsOrder) {
    Writer w;
    ASSERT_TRUE(w.config && w.sink);
    EXPECT_EQ(PinOf(w.filter, PINDIR_INPUT, 0), nullptr); // nothing before a profile
    ASSERT_EQ(w.config->ConfigureFilterUsingProfile(LoadProfile(ProfileXml("64", "48"))), S_OK);
    ASSERT_NE(PinOf(w.filter, PINDIR_INPUT, 1), nullptr);
    EXPECT_EQ(PinName(PinOf(w.filter, PINDIR_INPUT, 0)), L"Audio Input 01");
    EXPECT_EQ(PinName(PinOf(w.filter, PINDIR_INPUT, 1)), L"Video Input 01");
    EXPECT_EQ(PinOf(w.filter, PINDIR_INPUT, 2), nullptr);
    EXPECT_EQ(PinOf(w.filter, PINDIR_OUTPUT, 0), nullptr);
    CComPtr<IWMProfile> current;
    EXPECT_EQ(w.config->GetCurrentProfile(&current), S_OK);
    EXPECT_NE(current, nullptr);
    // A profile of one stream replaces the pins.
    ASSERT_EQ(w.config->ConfigureFilterUsingProfile(LoadProfile(VideoOnlyXml(64, 48))), S_OK);
    EXPECT_EQ(PinName(PinOf(w.filter, PINDIR_INPUT, 0)), L"Video Input 01");
    EXPECT_EQ(PinOf(w.filter, PINDIR_INPUT, 1), nullptr);
    EXPECT_EQ(w.config->ConfigureFilterUsingProfile(nullptr), E_POINTER);
}

TEST(AsfWriter, AProfileAskingForAnEncoderNotInstalledFailsAtConfiguration) {
    const struct {
        const char* what;
        std::string xml;
        HRESULT hr;
    } cases[] = {
        {"Windows Media Video 9", ProfileXml("64", "48", "WMV3"), NS_E_VIDEO_CODEC_NOT_INSTALLED},
        {"MPEG-4 video", ProfileXml("64", "48", "MP43"), NS_E_VIDEO_CODEC_NOT_INSTALLED},
        {"Windows Media Audio 9 Pro", ProfileXml("64", "48", "WMV2", 500000, 0x162),
         NS_E_AUDIO_CODEC_NOT_INSTALLED},
        {"Windows Media Audio Voice", ProfileXml("64", "48", "WMV2", 500000, 0x0A),
         NS_E_AUDIO_CODEC_NOT_INSTALLED},
    };
    for (const auto& c : cases) {
        Writer w;
        ASSERT_EQ(w.config->ConfigureFilterUsingProfile(LoadProfile(ProfileXml("64", "48"))), S_OK);
        EXPECT_EQ(w.config->ConfigureFilterUsingProfile(LoadProfile(c.xml)), c.hr) << c.what;
        // The writer keeps its earlier profile and pins.
        EXPECT_EQ(PinName(PinOf(w.filter, PINDIR_INPUT, 1)), L"Video Input 01") << c.what;
    }
}

TEST(AsfWriter, TakesUncompressedVideoAndIntegerPcm) {
    Writer w;
    ASSERT_EQ(w.config->ConfigureFilterUsingProfile(LoadProfile(ProfileXml("64", "48"))), S_OK);
    CComPtr<IPin> audio = PinOf(w.filter, PINDIR_INPUT, 0), video = PinOf(w.filter, PINDIR_INPUT, 1);
    auto pcm = [](WORD ch, WORD bits, DWORD rate, WORD tag = WAVE_FORMAT_PCM) {
        WAVEFORMATEX wfx = {tag, ch, rate, rate * ch * bits / 8, WORD(ch * bits / 8), bits, 0};
        CMediaType mt;
        CreateAudioMediaType(&wfx, &mt, TRUE);
        return mt;
    };
    const struct {
        const char* what;
        IPin* pin;
        CMediaType type;
        HRESULT hr;
    } cases[] = {
        {"RGB32 bottom-up", video, VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32), S_OK},
        {"RGB32 top-down", video, VideoType(MEDIASUBTYPE_RGB32, 320, -240, 32), S_OK},
        {"RGB24", video, VideoType(MEDIASUBTYPE_RGB24, 320, 240, 24), S_OK},
        {"I420", video, VideoType(MEDIASUBTYPE_I420, 320, 240, 12), S_OK},
        {"YUY2", video, VideoType(MEDIASUBTYPE_YUY2, 320, 240, 16), S_OK},
        {"RGB565", video, VideoType(MEDIASUBTYPE_RGB565, 320, 240, 16), S_FALSE},
        {"sound at the video pin", video, pcm(2, 16, 44100), S_FALSE},
        {"16-bit stereo 44100", audio, pcm(2, 16, 44100), S_OK},
        {"8-bit mono 8000", audio, pcm(1, 8, 8000), S_OK},
        {"24-bit 6 channels 48000", audio, pcm(6, 24, 48000), S_OK},
        {"float", audio, pcm(2, 32, 44100, WAVE_FORMAT_IEEE_FLOAT), S_FALSE},
        {"video at the audio pin", audio, VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32), S_FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pin->QueryAccept(&c.type), c.hr) << c.what;
}

// A source of video frames (a moving gradient) and, when given, PCM, into a writer.
struct WriterGraph {
    WriterGraph(const std::string& xml, int frames, const CMediaType* audioType, int audioSamples,
                const std::string& file) {
        TestStreamConfig video;
        video.mediaType = VideoType(MEDIASUBTYPE_RGB32, 64, 48, 32, 400000);
        video.sampleCount = frames;
        video.sampleDuration = 400000;
        video.fill = [](IMediaSample* s, int k) {
            BYTE* p = nullptr;
            s->GetPointer(&p);
            for (LONG i = 0; i < s->GetSize(); ++i)
                p[i] = BYTE((i / 4 % 64) * 3 + k * 5 + (i / 256) * 7);
            return s->SetActualDataLength(s->GetSize());
        };
        std::vector<TestStreamConfig> streams{video};
        if (audioType) {
            TestStreamConfig audio;
            audio.mediaType = *audioType;
            audio.sampleCount = audioSamples;
            audio.bufferSize = 4096;
            streams.push_back(audio);
        }
        source = TestSource::Create(streams, &src);
        EXPECT_EQ(g.Add(src, L"Source"), S_OK);
        EXPECT_EQ(g.Add(w.filter, L"ASF File Writer"), S_OK);
        EXPECT_EQ(w.sink->SetFileName(CStringW::FromUtf8(file), nullptr), S_OK);
        EXPECT_EQ(w.config->ConfigureFilterUsingProfile(LoadProfile(xml)), S_OK);
        const bool videoOnly = xml.find("73647561") == std::string::npos;
        EXPECT_EQ(g.Join(src, 0, w.filter, videoOnly ? 0 : 1), S_OK);
        if (audioType) {
            EXPECT_EQ(g.Join(src, 1, w.filter, 0), S_OK);
        }
    }
    TestGraph g;
    Writer w;
    CComPtr<IBaseFilter> src;
    TestSource* source = nullptr;
};

CMediaType Pcm(WORD ch, WORD bits, DWORD rate) {
    WAVEFORMATEX wfx = {WAVE_FORMAT_PCM, ch, rate, rate * ch * bits / 8, WORD(ch * bits / 8), bits, 0};
    CMediaType mt;
    CreateAudioMediaType(&wfx, &mt, TRUE);
    return mt;
}

struct PcmCase {
    const char* name;
    WORD channels, bits;
    DWORD rate;
};
void PrintTo(const PcmCase& c, std::ostream* os) {
    *os << c.name;
}

class AsfWriterFile : public testing::TestWithParam<PcmCase> {};

// Fifty frames of 40 ms and twice as much sound: the file holds both, the sound cut where the
// video ends, at the profile's formats whatever the input's.
TEST_P(AsfWriterFile, WindowsMediaVideoAndAudioThatFfmpegDecodes) {
    const PcmCase& c = GetParam();
    TempFolder dir;
    const std::string file = dir.file("x.wmv");
    CMediaType pcm = Pcm(c.channels, c.bits, c.rate);
    const int bytesPerSecond = int(c.rate) * c.channels * c.bits / 8;
    WriterGraph graph(ProfileXml("96", "64"), 50, &pcm, 4 * bytesPerSecond / 4096, file);
    ASSERT_EQ(graph.g.RunToCompletion(), EC_COMPLETE);

    auto format = Probe({"-v", "error", "-show_entries", "format=format_name", file});
    EXPECT_EQ(format["format_name"], "asf");
    auto video = Probe({"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames", file});
    EXPECT_EQ(video["codec_name"], "wmv2");
    EXPECT_EQ(video["width"], "96");
    EXPECT_EQ(video["height"], "64");
    EXPECT_EQ(video["nb_read_frames"], "50");
    auto audio = Probe({"-v", "error", "-select_streams", "a", "-show_entries",
                        "stream=codec_name,sample_rate,channels:packet=pts_time,duration_time", file});
    EXPECT_EQ(audio["codec_name"], "wmav2");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    ProgramResult decoded =
        RunProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-"});
    EXPECT_EQ(decoded.exitStatus, 0);
    EXPECT_EQ(decoded.err, "");
    const double seconds = double(decoded.out.size()) / (44100 * 4);
    EXPECT_NEAR(seconds, 2.0, 0.1); // as long as the video, not the 4 s that came
    ProgramResult all = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "null", "-"});
    EXPECT_EQ(all.exitStatus, 0);
    EXPECT_EQ(all.err, "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, AsfWriterFile,
                         testing::Values(PcmCase{"Stereo16At44100", 2, 16, 44100},
                                         PcmCase{"Mono8At8000", 1, 8, 8000},
                                         PcmCase{"Mono16At22050", 1, 16, 22050}),
                         [](const testing::TestParamInfo<PcmCase>& info) {
                             return std::string(info.param.name);
                         });

// The file grows on disk while the samples come, and a stop before the end completes it.
TEST(AsfWriter, WritesAsItGoesAndCompletesAFileStoppedEarly) {
    TempFolder dir;
    const std::string file = dir.file("live.wmv");
    WriterGraph graph(VideoOnlyXml(64, 48), -1, nullptr, 0, file);
    ASSERT_EQ(graph.g.control->Run(), S_OK);
    ASSERT_TRUE(graph.source->Stream(0)->WaitForFilled(400, 60000));
    EXPECT_GT(std::filesystem::file_size(file), 64u * 1024);
    ASSERT_EQ(graph.g.control->Stop(), S_OK);
    auto video = Probe({"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                        "stream=codec_name,nb_read_frames", file});
    EXPECT_EQ(video["codec_name"], "wmv2");
    // Every frame delivered before the stop is in it (the last one filled may still have been on its way).
    EXPECT_GE(std::stoi(video["nb_read_frames"]), 399);
}

TEST(AsfWriter, AGraphWithoutFileNameOrConnectionDoesNotRun) {
    TempFolder dir;
    {
        TestGraph g;
        Writer w;
        g.Add(w.filter, L"ASF File Writer");
        ASSERT_EQ(w.config->ConfigureFilterUsingProfile(LoadProfile(ProfileXml("64", "48"))), S_OK);
        ASSERT_EQ(w.sink->SetFileName(CStringW::FromUtf8(dir.file("x.wmv")), nullptr), S_OK);
        EXPECT_TRUE(FAILED(g.control->Run())); // nothing connected
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.wmv")));
    }
    Writer w;
    EXPECT_EQ(w.sink->SetFileName(L"", nullptr), E_INVALIDARG);
    EXPECT_EQ(w.sink->SetFileName(nullptr, nullptr), E_POINTER);
    LPOLESTR name = nullptr;
    EXPECT_EQ(w.sink->GetCurFile(&name, nullptr), E_FAIL);
}

struct WriteFailureCase {
    const char* name;
    const char* file;     // in the test's folder, or a path of its own
    HRESULT runHr;        // the graph's Run, when the file cannot be had at all
    const wchar_t* cause; // in the platform's log, after the writer's name
};
void PrintTo(const WriteFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class AsfWriterFailure : public testing::TestWithParam<WriteFailureCase> {};

// A file that cannot be created fails the run's start; one that cannot be written aborts the run.
// Either way the log says why, in libav's words.
TEST_P(AsfWriterFailure, TheLogGivesTheCause) {
    const WriteFailureCase& c = GetParam();
    if (c.file[0] == '/' && !std::filesystem::exists(c.file)) GTEST_SKIP() << "no " << c.file;
    TempFolder dir;
    const std::string file = c.file[0] == '/' ? std::string(c.file) : dir.file(c.file);
    ScopedPlatformLog capture;
    {
        WriterGraph graph(ProfileXml("96", "64"), 50, nullptr, 0, file);
        if (c.runHr) {
            EXPECT_EQ(graph.g.control->Run(), c.runHr);
        } else {
            EXPECT_EQ(graph.g.RunToCompletion(), EC_ERRORABORT);
        }
        graph.g.control->Stop();
    }
    const std::vector<LogEntry> errors = ErrorEntries(capture.log);
    ASSERT_EQ(errors.size(), 1u) << "one cause, once";
    EXPECT_EQ(errors[0].text.rfind(L"WM ASF Writer: ", 0), 0u) << CStringW(errors[0].text.c_str()).ToUtf8();
    EXPECT_NE(errors[0].text.find(c.cause), std::wstring::npos) << CStringW(errors[0].text.c_str()).ToUtf8();
}

INSTANTIATE_TEST_SUITE_P(
    Files, AsfWriterFailure,
    testing::Values(WriteFailureCase{"NoSuchFolder", "no-such-folder/x.wmv",
                                     HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), L"cannot create "},
                    WriteFailureCase{"FullDisk", "/dev/full", S_OK, L"No space left on device"}),
    [](const testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

// The pacer, without timing: a turn that must wait is seen waiting by a cancel.
TEST(StreamPacer, VideoWaitsUntilTheSoundCoversIt) {
    StreamPacer pacer;
    pacer.Reset({false, true});
    pacer.Advance(0, 5000000);
    EXPECT_TRUE(pacer.WaitTurn(1, 0, 4000000)); // the sound is there already
    std::atomic<int> answer{-1};
    std::thread video([&] { answer = pacer.WaitTurn(1, 4000000, 8000000); });
    pacer.Advance(0, 8000000); // the sound reaches the picture's end: its turn comes
    video.join();
    EXPECT_EQ(answer, 1);

    std::thread held([&] { answer = pacer.WaitTurn(1, 8000000, 12000000); });
    pacer.Cancel();
    held.join();
    EXPECT_EQ(answer, 0);                  // it was waiting: the sound is not that far yet
    EXPECT_FALSE(pacer.WaitTurn(1, 0, 1)); // cancelled until the next run
}

TEST(StreamPacer, SoundWaitsForVideoThatLagsAndGoesWhenTheVideoWaits) {
    StreamPacer pacer(10000000);
    pacer.Reset({false, true});
    EXPECT_TRUE(pacer.WaitTurn(0, 0, 20000000)); // within the allowance
    std::atomic<int> answer{-1};
    std::thread sound([&] { answer = pacer.WaitTurn(0, 20000000, 40000000); });
    pacer.Advance(1, 10000000);
    sound.join();
    EXPECT_EQ(answer, 1);
    pacer.Advance(0, 40000000);

    // Sound far ahead waits for the video; the video, not yet covered, waits for the sound even
    // though that sound waits, which lets the sound go: neither waits for the other for ever, and
    // the video never passes sound it may end before.
    std::thread held([&] { answer = pacer.WaitTurn(0, 80000000, 90000000); });
    while (!pacer.IsWaiting(0))
        std::this_thread::yield();
    std::atomic<int> pictures{-1};
    std::thread video([&] { pictures = pacer.WaitTurn(1, 10000000, 90000000); });
    held.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(pictures, -1) << "the picture waits until the sound covers it";
    pacer.Advance(0, 90000000);
    video.join();
    EXPECT_EQ(pictures, 1);
}

TEST(StreamPacer, TheSoundGoesAsFarAsTheVideoAndStopsWhereItEnds) {
    StreamPacer pacer;
    pacer.Reset({false, true, true});
    EXPECT_EQ(pacer.SoundLimit(), 0);
    pacer.Advance(1, 4000000);
    pacer.Advance(2, 3000000);
    EXPECT_EQ(pacer.SoundLimit(), 3000000); // the slower video
    pacer.End(2);
    EXPECT_EQ(pacer.SoundLimit(), 4000000);
    EXPECT_FALSE(pacer.SoundLimitIsFinal());
    pacer.End(1);
    EXPECT_EQ(pacer.SoundLimit(), 4000000);
    EXPECT_TRUE(pacer.SoundLimitIsFinal());
    EXPECT_TRUE(pacer.WaitTurn(0, 0, 99000000)); // ended streams hold nobody
    pacer.Reset({false});
    EXPECT_EQ(pacer.SoundLimit(), INT64_MAX); // no video: nothing to cut at
    EXPECT_FALSE(pacer.SoundLimitIsFinal());
    EXPECT_TRUE(pacer.WaitTurn(0, 0, 99000000));
}

} // namespace
