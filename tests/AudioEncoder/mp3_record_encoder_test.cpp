#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AudioEncoder/Mp3RecordEncoder.h"
#include "support/run_program.h"
#include "support/tone.h"

namespace {

using Frame = std::vector<uint8_t>; // one record's MP3 data

// Splits a run of records by their little-endian length fields, failing on any overrun.
std::vector<Frame> SplitRecords(const uint8_t* data, size_t n) {
    std::vector<Frame> out;
    size_t pos = 0;
    while (pos < n) {
        EXPECT_LE(pos + 4, n) << "length field past the end";
        if (pos + 4 > n) break;
        const uint32_t len =
            data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 | uint32_t(data[pos + 3]) << 24;
        EXPECT_GT(len, 0u);
        EXPECT_LE(pos + 4 + len, n) << "record past the end";
        if (pos + 4 + len > n) break;
        out.emplace_back(data + pos + 4, data + pos + 4 + len);
        pos += 4 + len;
    }
    return out;
}

std::vector<Frame> Drain(Mp3RecordEncoder& enc, size_t capacity = 124000) {
    std::vector<uint8_t> buf(capacity);
    std::vector<Frame> all;
    while (size_t n = enc.ReadRecords(buf.data(), buf.size())) {
        auto frames = SplitRecords(buf.data(), n);
        all.insert(all.end(), frames.begin(), frames.end());
    }
    return all;
}

// The bitrate written in an MPEG-1 Layer III frame header at 44,100 Hz stereo, read directly from
// its bits; 0 when the header is not of that kind.
int HeaderKbps(const std::vector<uint8_t>& f) {
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    if (f.size() < 4 || f[0] != 0xFF || (f[1] & 0xFE) != 0xFA) return 0; // sync, MPEG-1, Layer III
    if (((f[2] >> 2) & 3) != 0 || (f[3] >> 6) == 3) return 0;            // 44,100 Hz, not mono
    return kKbps[f[2] >> 4];
}

size_t FrameLength(const std::vector<uint8_t>& f) {
    return size_t(144000 * HeaderKbps(f) / 44100 + ((f[2] >> 1) & 1));
}

struct InputCase {
    const char* name;
    std::vector<size_t> sampleBytes; // input samples, in order
    std::vector<size_t> records;     // records out after each
    size_t queuedAfter;              // samples per channel left waiting at the end
};

class Mp3InputSizes : public testing::TestWithParam<InputCase> {};

TEST_P(Mp3InputSizes, OneRecordPerCompleteFrame) {
    const InputCase& c = GetParam();
    Mp3RecordEncoder enc(0, 5);
    ASSERT_TRUE(enc.IsReady());
    ASSERT_EQ(enc.FrameSize(), 1152);
    size_t first = 0;
    for (size_t i = 0; i < c.sampleBytes.size(); ++i) {
        const auto pcm = StereoTonePcm(c.sampleBytes[i] / 4 + 1, 440, 8000, first);
        first += c.sampleBytes[i] / 4;
        ASSERT_TRUE(enc.AddPcm(pcm.data(), c.sampleBytes[i]));
        const auto frames = Drain(enc);
        EXPECT_EQ(frames.size(), c.records[i]) << "after sample " << i;
        for (const auto& f : frames) {
            EXPECT_EQ(HeaderKbps(f), 128);
            EXPECT_EQ(f.size(), FrameLength(f)) << "a record holds exactly one MP3 frame";
        }
    }
    EXPECT_EQ(enc.QueuedSamples(), c.queuedAfter);
    EXPECT_FALSE(enc.HasPending());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Mp3InputSizes,
                         testing::Values(InputCase{"one_frame", {4608}, {1}, 0},
                                         InputCase{"ten_frames", {46080}, {10}, 0},
                                         InputCase{"two_halves", {2304, 2304}, {0, 1}, 0},
                                         // The last two bytes are half a stereo frame and ignored.
                                         InputCase{"odd_length", {4606}, {0}, 1151},
                                         InputCase{"odd_then_one_frame", {4606, 4}, {0, 1}, 0},
                                         InputCase{"empty", {0}, {0}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RateCase {
    int ratio;
    int kbps;
};

class Mp3BitrateRule : public testing::TestWithParam<RateCase> {};

TEST_P(Mp3BitrateRule, FrameHeadersCarryTheRateOfTheRatio) {
    Mp3RecordEncoder enc(GetParam().ratio, 5);
    const auto pcm = StereoTonePcm(1152 * 8, 1000, 10000);
    enc.AddPcm(pcm.data(), pcm.size());
    enc.Finish();
    const auto frames = Drain(enc);
    ASSERT_GE(frames.size(), 8u);
    for (const auto& f : frames) {
        EXPECT_EQ(HeaderKbps(f), GetParam().kbps);
        EXPECT_EQ(f.size(), FrameLength(f));
    }
    // Constant bitrate and no Xing/Info frame: the first frame is sound like the others.
    const std::string first(frames[0].begin(), frames[0].end());
    EXPECT_EQ(first.find("Xing"), std::string::npos);
    EXPECT_EQ(first.find("Info"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ratios, Mp3BitrateRule,
                         testing::Values(RateCase{0, 128}, RateCase{8, 160}, RateCase{11, 128},
                                         RateCase{16, 80}, RateCase{1, 320}, RateCase{32, 40},
                                         RateCase{83, 32}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                             return "Ratio" + std::to_string(info.param.ratio) + "Gives" +
                                    std::to_string(info.param.kbps) + "kbps";
                         });

// However small the output buffer, records come out whole, nothing is written past the buffer,
// and the sequence of records is the same as with a large buffer.
TEST(Mp3RecordEncoder, SmallOutputBuffersNeitherOverrunNorLose) {
    const auto pcm = StereoTonePcm(1152 * 40 + 300, 1000, 10000);
    Mp3RecordEncoder reference(0, 5);
    reference.AddPcm(pcm.data(), pcm.size());
    reference.Finish();
    std::vector<uint8_t> expected(1 << 20);
    expected.resize(reference.ReadRecords(expected.data(), expected.size()));
    ASSERT_FALSE(reference.HasPending());

    for (size_t capacity : {5000u, 1000u, 422u, 500u}) {
        Mp3RecordEncoder enc(0, 5);
        enc.AddPcm(pcm.data(), pcm.size());
        enc.Finish();
        std::vector<uint8_t> got;
        std::vector<uint8_t> buf(capacity + 64, 0xA5);
        while (enc.HasPending()) {
            const size_t n = enc.ReadRecords(buf.data(), capacity);
            ASSERT_GT(n, 0u) << "capacity " << capacity;
            ASSERT_LE(n, capacity);
            for (size_t i = capacity; i < buf.size(); ++i)
                ASSERT_EQ(buf[i], 0xA5) << "written past the buffer";
            SplitRecords(buf.data(), n); // whole records only
            got.insert(got.end(), buf.begin(), buf.begin() + ptrdiff_t(n));
        }
        EXPECT_EQ(got, expected) << "capacity " << capacity;
    }
}

TEST(Mp3RecordEncoder, BufferSmallerThanARecordKeepsIt) {
    Mp3RecordEncoder enc(0, 5);
    const auto pcm = StereoTonePcm(1152, 1000, 10000);
    enc.AddPcm(pcm.data(), pcm.size());
    std::vector<uint8_t> buf(2000, 0xA5);
    EXPECT_EQ(enc.ReadRecords(buf.data(), 421), 0u); // a 128 kbit/s record takes 422 bytes
    EXPECT_EQ(buf[0], 0xA5);
    EXPECT_TRUE(enc.HasPending());
    const size_t n = enc.ReadRecords(buf.data(), buf.size());
    EXPECT_EQ(SplitRecords(buf.data(), n).size(), 1u);
    EXPECT_FALSE(enc.HasPending());
}

TEST(Mp3RecordEncoder, NoInputAfterTheEnd) {
    Mp3RecordEncoder enc(0, 5);
    enc.Finish();
    enc.Finish();
    const auto pcm = StereoTonePcm(1152, 1000, 10000);
    EXPECT_FALSE(enc.AddPcm(pcm.data(), pcm.size()));
    Drain(enc);
    EXPECT_FALSE(enc.HasPending());
    EXPECT_EQ(enc.QueuedSamples(), 0u);
}

std::string DecodeMp3(const std::vector<Frame>& frames) {
    char path[] = "/tmp/orvantis-mp3-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    for (const auto& f : frames)
        EXPECT_EQ(write(fd, f.data(), f.size()), ssize_t(f.size()));
    close(fd);
    const auto r =
        RunProgram({"ffmpeg", "-v", "error", "-f", "mp3", "-i", path, "-f", "s16le", "-ac", "2", "-"});
    unlink(path);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    return r.out;
}

// What goes in loud comes out loud: the input is encoded at its own level, not rescaled.
TEST(Mp3RecordEncoder, DecodesToTheTone) {
    const double amplitude = 10000;
    const auto pcm = StereoTonePcm(44100, 1000, amplitude);
    Mp3RecordEncoder enc(0, 5);
    enc.AddPcm(pcm.data(), pcm.size());
    enc.Finish();
    const auto decoded = LeftChannel(DecodeMp3(Drain(enc)));
    ASSERT_GE(decoded.size(), 44100u);
    EXPECT_NEAR(Rms(decoded, 4410, 30870), amplitude / std::sqrt(2.0), 0.05 * amplitude);
    EXPECT_GT(ToneShare(decoded, 4410, 30870, 1000), 0.95);
}

// The sound ends with a short tone after silence, and its length fills no whole frame: only the
// end-of-stream flush brings that tone out.
TEST(Mp3RecordEncoder, EndOfStreamKeepsTheLastSamples) {
    const size_t silence = 44100, tone = 1764; // 1 s, then 40 ms of 1 kHz
    const double amplitude = 12000;
    auto pcm = StereoSilencePcm(silence);
    const auto tail = StereoTonePcm(tone, 1000, amplitude, silence);
    pcm.insert(pcm.end(), tail.begin(), tail.end());
    ASSERT_NE((silence + tone) % 1152, 0u);

    for (bool finish : {false, true}) {
        Mp3RecordEncoder enc(0, 2);
        enc.AddPcm(pcm.data(), pcm.size());
        if (finish) enc.Finish();
        const auto frames = Drain(enc);
        ASSERT_FALSE(frames.empty());
        const auto decoded = LeftChannel(DecodeMp3(frames));
        EXPECT_EQ(decoded.size(), frames.size() * 1152);
        // The decoder plays LAME's encoder delay first, so the tone comes later than it went in.
        size_t first = 0, last = 0;
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (std::abs(decoded[i]) < amplitude / 2) continue;
            if (!first) first = i;
            last = i;
        }
        if (!finish) {
            EXPECT_LT(last - first, tone / 2) << "without the flush the tone is cut";
            continue;
        }
        ASSERT_GT(first, silence);
        EXPECT_GT(last - first, tone - 50) << "the whole tone is there";
        EXPECT_GT(ToneShare(decoded, first + 100, 1323, 1000), 0.9);
        EXPECT_LT(Rms(decoded, 1000, silence - 2000), 50.0) << "the silence stays silent";
    }
}

} // namespace
