// The host's file readers, on files that ffmpeg writes and on damaged ones.
#include <gtest/gtest.h>

#include <fstream>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "wav_reader.h"
#include "y4m_reader.h"

namespace {
// Binary mode keeps each "\n" a single byte on every platform, which the byte counts in these
// tests rely on. The temporary stream closes at the end of the statement, so the file is complete
// before a reader opens it. An existing file is replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

TEST(Y4mReader, ReadsWhatFfmpegWrites) {
    TempFolder dir;
    std::string y4m = dir.file("in.y4m");
    // At 30000/1001 frames per second, 0.2 seconds come to 5.994 frame times, for which 6 frames
    // are expected. The size is chosen so that the halved chroma planes, 17x9, have odd sides.
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                          "testsrc=size=34x18:rate=30000/1001:duration=0.2", "-pix_fmt", "yuv420p", y4m})
                  .exitStatus,
              0);
    Y4mReader r;
    std::string error;
    ASSERT_TRUE(r.Open(y4m, &error)) << error;
    EXPECT_EQ(r.Width(), 34);
    EXPECT_EQ(r.Height(), 18);
    EXPECT_EQ(r.RateNum(), 30000);
    EXPECT_EQ(r.RateDen(), 1001);
    // One luma plane and two chroma planes of a quarter of its size: 612 + 2 * 153 = 918 bytes,
    // with no padding of rows.
    EXPECT_EQ(r.FrameBytes(), size_t(34 * 18 + 2 * 17 * 9));
    std::vector<uint8_t> frame(r.FrameBytes());
    long n = 0;
    // ReadFrame returns false at the end of the file and on an error alike; only the error text,
    // checked next, tells them apart.
    while (r.ReadFrame(frame.data(), &error))
        ++n;
    EXPECT_EQ(error, "");
    // The count the reader announces has to agree with the frames it really delivers.
    EXPECT_EQ(n, r.FrameCount());
    EXPECT_EQ(n, 6);
}

// Faults in the header are found by Open, before a frame is read; only the cut frame at the end
// gets as far as ReadFrame.
TEST(Y4mReader, RefusesWhatItCannotRead) {
    TempFolder dir;
    // message is only a part of the expected error, so text around it may change without breaking
    // a case.
    struct Case {
        std::string bytes, message;
    } cases[] = {
        {"RIFF....", "is not a YUV4MPEG2 file"},
        {"YUV4MPEG2 W16 H16 F25:1 C444\n", "has colour format C444; only 4:2:0 is read"},
        {"YUV4MPEG2 W16 H16 F25:1 It\n", "is interlaced (It)"},
        {"YUV4MPEG2 W0 H16 F25:1\n", "has no usable frame size"},
        {"YUV4MPEG2 W16 H16 F25:0\n", "has no usable frame rate"},
        {"YUV4MPEG2 W16 H16 F25:1 C420p10\n",
         "has colour format C420p10 (10 bits per sample); only 8-bit 4:2:0 is read"},
        {"YUV4MPEG2 W16 H16 F25:1 C422p16\n", "has colour format C422p16 (16 bits per sample)"},
        {"YUV4MPEG2 W16 H16 F25:1 Cmono12\n", "has colour format Cmono12 (12 bits per sample)"},
        {"YUV4MPEG2 W16 H16 F25:1 C420foo\n", "has colour format C420foo; only 4:2:0 is read"},
        {"YUV4MPEG2 W16 H16 F1:3601\n", "has frame rate F1:3601, a frame of more than an hour"},
        {"YUV4MPEG2 W16 H16 F1:2147483647\n", "a frame of more than an hour"},
        {"YUV4MPEG2 W16 H16 F99999999999:1\n", "has no usable frame rate"},
        {"YUV4MPEG2 W16 H16 F25\n", "has no usable frame rate"},
        {"YUV4MPEG2 W99999999999 H16 F25:1\n", "has no usable frame size"},
        {"YUV4MPEG2 W16x H16 F25:1\n", "has no usable frame size"},
    };
    for (const Case& c : cases) {
        // The name is reused for each case, as WriteFile overwrites what the last one left.
        std::string path = dir.file("bad.y4m");
        WriteFile(path, c.bytes);
        Y4mReader r;
        std::string error;
        EXPECT_FALSE(r.Open(path, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Every 8-bit 4:2:0 tag is read, and a rate of one frame an hour still is.
    for (const char* header :
         {"YUV4MPEG2 W16 H16 F25:1 C420\n", "YUV4MPEG2 W16 H16 F25:1 C420mpeg2\n",
          "YUV4MPEG2 W16 H16 F25:1 C420paldv\n", "YUV4MPEG2 W16 H16 F1:3600 C420jpeg\n"}) {
        std::string path = dir.file("good.y4m");
        WriteFile(path, header);
        Y4mReader r;
        std::string error;
        EXPECT_TRUE(r.Open(path, &error)) << header << error;
        // A header with no frames after it is a valid, empty file.
        EXPECT_EQ(r.FrameCount(), 0);
    }
    // A frame cut short is an error, not the end.
    std::string path = dir.file("short.y4m");
    // A 4x4 picture in 4:2:0 needs 16 + 4 + 4 = 24 bytes, and only 10 follow the frame header.
    WriteFile(path, "YUV4MPEG2 W4 H4 F25:1\nFRAME\n" + std::string(10, 'x'));
    Y4mReader r;
    std::string error;
    ASSERT_TRUE(r.Open(path, &error));
    std::vector<uint8_t> frame(r.FrameBytes());
    EXPECT_FALSE(r.ReadFrame(frame.data(), &error));
    EXPECT_EQ(error, "truncated YUV4MPEG2 frame");
}

// Damage in the stream of frames: an error that says what it found, never a quiet end.
TEST(Y4mReader, DamagedFramesAreErrors) {
    TempFolder dir;
    // The 24 bytes are one 4x4 picture, matching the W4 H4 header that the loop puts before each
    // body. Changing either size means changing both.
    const std::string frame = "FRAME\n" + std::string(24, 'y');
    // A good frame ahead of most faults shows that damage does not spoil what came before it. The
    // end of the file within "FRA" counts as truncated, but 5000 bytes of parameters without a
    // line end count as a damaged header.
    struct Case {
        std::string name, body, error;
        // How many calls to ReadFrame must succeed before the one that returns false.
        int goodFrames;
    } cases[] = {
        {"two whole frames", frame + frame, "", 2},
        {"frame parameters", "FRAME Ixyz\n" + std::string(24, 'y') + frame, "", 2},
        {"garbage header", frame + "XRAME\n" + std::string(24, 'y'), "damaged YUV4MPEG2 frame header", 1},
        {"FRAME glued to more", frame + "FRAMES\n" + std::string(24, 'y'), "damaged YUV4MPEG2 frame header",
         1},
        {"header cut short", frame + "FRA", "truncated YUV4MPEG2 frame", 1},
        {"header line without end", frame + "FRAME " + std::string(5000, 'p'),
         "damaged YUV4MPEG2 frame header", 1},
        {"pictures cut short", frame + "FRAME\n" + std::string(23, 'y'), "truncated YUV4MPEG2 frame", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("frames.y4m");
        WriteFile(path, "YUV4MPEG2 W4 H4 F25:1\n" + c.body);
        Y4mReader r;
        std::string error;
        // The stream header is intact in every case, so Open has to succeed even though the frames
        // are damaged.
        ASSERT_TRUE(r.Open(path, &error)) << error;
        std::vector<uint8_t> picture(r.FrameBytes());
        int n = 0;
        while (r.ReadFrame(picture.data(), &error))
            ++n;
        EXPECT_EQ(n, c.goodFrames);
        // The whole text is compared, and for the undamaged bodies it has to be empty.
        EXPECT_EQ(error, c.error);
    }
}

TEST(WavReader, ReadsStereoPcmAndNamesOtherFormats) {
    TempFolder dir;
    std::string good = dir.file("good.wav");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=sample_rate=44100:duration=0.5",
                          "-ac", "2", "-c:a", "pcm_s16le", good})
                  .exitStatus,
              0);
    WavReader w;
    std::string error;
    ASSERT_TRUE(w.Open(good, &error)) << error;
    // Half a second at 44100 Hz is 22050 sample frames, each of 2 channels with 2 bytes: 88200
    // bytes.
    EXPECT_EQ(w.DataBytes(), 22050u * 4);
    std::vector<uint8_t> buf(7); // not a whole number of frames: whole frames only
    // Of the 7 bytes offered, one 4-byte frame fits and a second does not.
    EXPECT_EQ(w.Read(buf.data(), buf.size()), 4u);

    // The cases depart from the accepted format in channels, rate, sample size or coding. The
    // message describes the format found and then names what is wrong with it. Where both coding
    // and sample size differ, as with 32-bit float, the coding is the one named.
    struct Case {
        std::vector<std::string> ffmpegArgs;
        std::string message;
    } cases[] = {
        {{"-ac", "1", "-c:a", "pcm_s16le"}, "16-bit PCM, 1 channel(s) at 44100 Hz (1 channel, not 2)"},
        {{"-ac", "2", "-ar", "48000", "-c:a", "pcm_s16le"},
         "16-bit PCM, 2 channel(s) at 48000 Hz (48000 Hz, not 44100)"},
        {{"-ac", "2", "-c:a", "pcm_u8"}, "8-bit PCM, 2 channel(s) at 44100 Hz (8 bits per sample, not 16)"},
        {{"-ac", "2", "-c:a", "pcm_f32le"},
         "32-bit IEEE float, 2 channel(s) at 44100 Hz (IEEE float, not PCM"},
        {{"-ac", "2", "-c:a", "pcm_s24le"},
         "24-bit PCM, 2 channel(s) at 44100 Hz (24 bits per sample, not 16)"},
        {{"-ac", "6", "-c:a", "pcm_s16le"}, "16-bit PCM, 6 channel(s) at 44100 Hz (6 channels, not 2)"},
        {{"-ac", "2", "-c:a", "pcm_alaw"}, "A-law, 2 channel(s) at 44100 Hz (A-law, not PCM"},
        {{"-ac", "2", "-c:a", "pcm_mulaw"}, "mu-law, 2 channel(s) at 44100 Hz (mu-law, not PCM"},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("other.wav");
        // The -y lets ffmpeg overwrite the file of the previous case. The source runs at 44100 Hz,
        // so only the case with -ar changes the rate.
        std::vector<std::string> args = {"ffmpeg", "-y",    "-v", "error",
                                         "-f",     "lavfi", "-i", "sine=sample_rate=44100:duration=0.1"};
        // ffmpeg applies options to the next file named after them, so these have to stand between
        // the input and the output path.
        args.insert(args.end(), c.ffmpegArgs.begin(), c.ffmpegArgs.end());
        args.push_back(path);
        // This stops the test if ffmpeg fails, since a missing file would also make Open return
        // false.
        ASSERT_EQ(RunProgram(args).exitStatus, 0);
        WavReader bad;
        EXPECT_FALSE(bad.Open(path, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Five bytes of text have no RIFF header at all, unlike the cases above, which are WAV files
    // of an unsupported format.
    WriteFile(dir.file("text.wav"), "hello");
    WavReader text;
    EXPECT_FALSE(text.Open(dir.file("text.wav"), &error));
    EXPECT_NE(error.find("is not a WAV file"), std::string::npos);
}
