// Movies written by the multiplexer logic and the file writer, judged by an outside reader:
// ffprobe and ffmpeg's swf demuxer, flv1 decoder and mp3 decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <lame/lame.h>
#include <string>
#include <vector>

#include "Filters/SwfMovieFile.h"
#include "SWFMux/SwfMuxLogic.h"
#include "SWFMux/SwfTagChunk.h"
#include "support/mux_drain.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/zlib_inflate.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr int kSide = 32; // 2 x 2 macroblocks
constexpr int kFps = 10;
constexpr int kRate = 44100;
constexpr int kPictures = 10;
constexpr double kTone = 1000.0;

// A Sorenson H.263 key picture of kSide x kSide pixels, flat grey at the given luma: every
// macroblock intra with only DC levels (MCBPC 1, CBPY 0011, six 8-bit INTRADC levels).
Bytes keyPicture(int number, uint8_t luma) {
    SwfTagBuffer b(64);
    TAG* t = &b.tag;
    swf_ResetTag(t, 0);
    swf_SetBits(t, 1, 17);                    // picture start code
    swf_SetBits(t, 0, 5);                     // version
    swf_SetBits(t, U32(number * 2) & 255, 8); // temporal reference
    swf_SetBits(t, 0, 3);                     // size in two 8-bit fields
    swf_SetBits(t, kSide, 8);
    swf_SetBits(t, kSide, 8);
    swf_SetBits(t, 0, 2); // intra
    swf_SetBits(t, 0, 1); // no deblocking
    swf_SetBits(t, 8, 5); // quantiser
    swf_SetBits(t, 0, 1); // no extra information
    for (int mb = 0; mb < (kSide / 16) * (kSide / 16); ++mb) {
        swf_SetBits(t, 1, 1);   // MCBPC: intra, no chroma coefficients
        swf_SetBits(t, 0x3, 4); // CBPY: no luma coefficients
        for (int block = 0; block < 6; ++block)
            swf_SetBits(t, block < 4 ? luma : 255, 8); // 255: 128
    }
    return Bytes(t->data, t->data + t->len);
}
uint8_t lumaOf(int picture) {
    return uint8_t(40 + 16 * picture);
}

// One second of a stereo sine tone, as AudioEncoder2 delivers it: one Mp3Record per 1152 input
// samples, the flush as the last record.
std::vector<Bytes> toneRecords() {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 128);
    lame_set_bWriteVbrTag(lame, 0);
    EXPECT_EQ(lame_init_params(lame), 0);
    std::vector<Bytes> records;
    std::vector<short> left(1152), right(1152);
    unsigned char out[16384];
    int sample = 0;
    for (int chunk = 0; sample < kRate; ++chunk) {
        for (int i = 0; i < 1152; ++i, ++sample) {
            double v = sample < kRate ? 12000 * std::sin(2 * M_PI * kTone * sample / kRate) : 0;
            left[size_t(i)] = right[size_t(i)] = short(v);
        }
        int n = lame_encode_buffer(lame, left.data(), right.data(), 1152, out, sizeof out);
        EXPECT_GE(n, 0);
        records.emplace_back(out, out + std::max(n, 0));
    }
    int n = lame_encode_flush(lame, out, sizeof out);
    records.emplace_back(out, out + std::max(n, 0));
    lame_close(lame);
    return records;
}

Bytes asRun(const std::vector<Bytes>& records, size_t from, size_t to) {
    Bytes run;
    for (size_t i = from; i < to && i < records.size(); ++i) {
        uint32_t n = uint32_t(records[i].size());
        for (int k = 0; k < 4; ++k)
            run.push_back(uint8_t(n >> (8 * k)));
        run.insert(run.end(), records[i].begin(), records[i].end());
    }
    return run;
}

// The multiplexer's logic and the writer: a frame after each arrival, every remaining frame at
// the end of the later stream.
void writeMovie(const std::string& path, bool compress, bool sound, const std::vector<Bytes>& records) {
    SwfMovieFormat format;
    format.nWidth = format.nHeight = kSide;
    format.nFps = kFps;
    format.clrBackground = 0x00FFFFFF;
    format.bAudio = sound;
    format.nSampleRate = kRate;
    format.bStereo = true;
    SwfMovieFile file;
    ASSERT_EQ(file.Create(CStringW::FromUtf8(path), compress, format), S_OK);

    SwfMuxLogic mux(sound, kRate, kFps);
    auto deliver = [&](bool atEnd) {
        for (const Bytes& sample : DrainSamples(mux, atEnd))
            file.WriteData(sample.data(), sample.size());
    };

    const size_t perSample = 3; // records per audio sample
    size_t nextRecord = 0;
    for (int i = 0; i < kPictures; ++i) {
        Bytes pic = keyPicture(i, lumaOf(i));
        ASSERT_EQ(mux.AddVideo(pic.data(), pic.size(), true), MuxAdd::Queued);
        deliver(false);
        if (!sound) continue;
        Bytes run = asRun(records, nextRecord, nextRecord + perSample);
        nextRecord += perSample;
        if (mux.AddAudio(run.data(), run.size()) == MuxAdd::Queued) deliver(false);
    }
    if (mux.EndVideo()) deliver(true);
    if (sound) {
        while (nextRecord < records.size()) { // the rest of the sound comes after the pictures
            Bytes run = asRun(records, nextRecord, nextRecord + perSample);
            nextRecord += perSample;
            if (mux.AddAudio(run.data(), run.size()) == MuxAdd::Queued) deliver(false);
        }
        if (mux.EndAudio()) deliver(true);
        EXPECT_EQ(mux.Sound().QueuedMp3Frames(), 0u);
    }
    ASSERT_EQ(file.Close(), S_OK);
}

std::string probe(const std::string& path, const std::string& stream, const std::string& entries) {
    ProgramResult r = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream,
                                  "-show_entries", "stream=" + entries, "-of", "default=nw=1", path});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

int probeFrames(const std::string& path, const std::string& stream) {
    std::string out = probe(path, stream, "nb_read_frames");
    size_t at = out.find("nb_read_frames=");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 15));
}

// The power of one frequency in a stretch of samples (Goertzel).
double power(const std::vector<int16_t>& s, size_t from, size_t n, double hz) {
    double w = 2 * M_PI * hz / kRate, c = 2 * std::cos(w), p1 = 0, p2 = 0;
    for (size_t i = from; i < from + n; ++i) {
        double p = s[i] + c * p1 - p2;
        p2 = p1;
        p1 = p;
    }
    return p1 * p1 + p2 * p2 - c * p1 * p2;
}

// The Y plane of each decoded picture must be flat at the picture's own grey level, in order.
void expectPictures(const std::string& path) {
    ProgramResult v = RunProgram(
        {"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    ASSERT_EQ(v.exitStatus, 0) << v.err;
    EXPECT_EQ(v.err, "");
    const size_t luma = kSide * kSide, frame = luma * 3 / 2;
    ASSERT_EQ(v.out.size(), kPictures * frame);
    for (int i = 0; i < kPictures; ++i) {
        const char* y = v.out.data() + size_t(i) * frame;
        int low = 255, high = 0;
        for (size_t p = 0; p < luma; ++p) {
            low = std::min(low, int(uint8_t(y[p])));
            high = std::max(high, int(uint8_t(y[p])));
        }
        EXPECT_EQ(low, lumaOf(i)) << "picture " << i;
        EXPECT_EQ(high, lumaOf(i)) << "picture " << i;
    }
}

// The sound decodes without error as the tone; returns the samples decoded.
size_t expectTone(const std::string& path) {
    ProgramResult a = RunProgram(
        {"ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
    EXPECT_EQ(a.exitStatus, 0) << a.err;
    EXPECT_EQ(a.err, "");
    std::vector<int16_t> pcm(a.out.size() / 2);
    if (!pcm.empty()) std::memcpy(pcm.data(), a.out.data(), pcm.size() * 2);
    const size_t from = kRate / 4, n = 8192;
    EXPECT_GT(pcm.size(), from + n);
    if (pcm.size() <= from + n) return pcm.size();
    double tone = power(pcm, from, n, kTone);
    for (double other : {250.0, 500.0, 2000.0, 3000.0})
        EXPECT_GT(tone, 1000 * power(pcm, from, n, other)) << other << " Hz";
    double sum = 0;
    for (size_t i = from; i < from + n; ++i)
        sum += double(pcm[i]) * pcm[i];
    EXPECT_NEAR(std::sqrt(sum / n), 12000 / std::sqrt(2.0), 1500);
    return pcm.size();
}

int mp3FramesIn(const std::vector<Bytes>& records, const TempFolder& dir) {
    std::string raw = dir.file("tone.mp3");
    FILE* f = fopen(raw.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return -1;
    for (const Bytes& r : records)
        if (!r.empty()) fwrite(r.data(), 1, r.size(), f);
    fclose(f);
    return probeFrames(raw, "a");
}
} // namespace

TEST(SwfMovieReader, PicturesAndToneReadBackWhole) {
    TempFolder dir;
    std::vector<Bytes> records = toneRecords();
    std::string path = dir.file("tone.swf");
    writeMovie(path, false, true, records);

    EXPECT_EQ(probe(path, "v", "codec_name,width,height"), "codec_name=flv1\nwidth=32\nheight=32\n");
    EXPECT_EQ(probe(path, "a", "codec_name,sample_rate,channels"),
              "codec_name=mp3\nsample_rate=44100\nchannels=2\n");
    EXPECT_EQ(probeFrames(path, "v"), kPictures);
    // Every MP3 frame LAME made is in the movie, the last ones that make no whole block too.
    int mp3Frames = mp3FramesIn(records, dir);
    ASSERT_GT(mp3Frames, 38);
    EXPECT_EQ(probeFrames(path, "a"), mp3Frames);
    expectPictures(path);
    EXPECT_EQ(expectTone(path), size_t(mp3Frames) * 1152);
}

TEST(SwfMovieReader, CompressedMovieIsThePlainOneDeflated) {
    TempFolder dir;
    std::vector<Bytes> records = toneRecords();
    std::string plainPath = dir.file("plain.swf"), packedPath = dir.file("packed.swf");
    writeMovie(plainPath, false, true, records);
    writeMovie(packedPath, true, true, records);
    Bytes plain = ReadFileBytes(plainPath), packed = ReadFileBytes(packedPath);
    ASSERT_GT(packed.size(), 8u);
    EXPECT_EQ(packed[0], 'C');
    EXPECT_EQ(Bytes(packed.begin() + 1, packed.begin() + 8), Bytes(plain.begin() + 1, plain.begin() + 8));
    bool complete = false;
    EXPECT_TRUE(InflateAll(packed.data() + 8, packed.size() - 8, &complete) ==
                Bytes(plain.begin() + 8, plain.end()));
    EXPECT_TRUE(complete);

    // ffmpeg's swf reader keeps back what its last inflate call gives, so it misses the end of
    // a compressed movie (here the last few MP3 frames); everything before it must read as in
    // the plain movie.
    EXPECT_EQ(probe(packedPath, "v", "codec_name"), "codec_name=flv1\n");
    EXPECT_EQ(probeFrames(packedPath, "v"), kPictures);
    expectPictures(packedPath);
    expectTone(packedPath);
}

TEST(SwfMovieReader, AMovieWithoutSoundHasOnlyItsPictures) {
    TempFolder dir;
    std::string path = dir.file("silent.swf");
    writeMovie(path, false, false, {});
    EXPECT_EQ(probe(path, "a", "codec_name"), "");
    EXPECT_EQ(probeFrames(path, "v"), kPictures);
    expectPictures(path);
}
