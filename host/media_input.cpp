/*
 * Puts generated media and media files behind the same two interfaces, so that a caller pulls
 * frames without knowing where they come from. The factory functions at the end are the way in.
 * Those for files build the concrete object first, open its public reader and hand the object out
 * only when that worked, else they return null. The caller then repeats Read until it gives false
 * or 0.
 */
#include "media_input.h"

#include "test_pattern.h"

namespace {
class PatternVideo : public VideoInput {
  public:
    PatternVideo(int w, int h, int fps, long frames) : m_w(w), m_h(h), m_fps(fps), m_frames(frames) {}
    int Width() const override { return m_w; }
    int Height() const override { return m_h; }
    bool IsI420() const override { return false; }
    int RateNum() const override { return m_fps; }
    int RateDen() const override { return 1; }
    size_t FrameBytes() const override { return size_t(m_w) * size_t(m_h) * 4; }
    long FrameCount() const override { return m_frames; }
    // Keeps no position: n alone decides between a frame and the end. The end leaves error
    // untouched.
    bool Read(long n, uint8_t* buffer, std::string*) override {
        if (n >= m_frames) return false;
        DrawTestFrame(buffer, m_w, m_h, n);
        return true;
    }

  private:
    int m_w, m_h, m_fps;
    long m_frames;
};

class Y4mVideo : public VideoInput {
  public:
    explicit Y4mVideo(std::string path) : m_path(std::move(path)) {}
    Y4mReader reader;
    int Width() const override { return reader.Width(); }
    int Height() const override { return reader.Height(); }
    bool IsI420() const override { return true; }
    int RateNum() const override { return reader.RateNum(); }
    int RateDen() const override { return reader.RateDen(); }
    size_t FrameBytes() const override { return reader.FrameBytes(); }
    long FrameCount() const override { return reader.FrameCount(); }
    // n serves the message only. The reader is given no index, so frames must be asked for in
    // order. A failed read with an empty error is the plain end and stays empty.
    bool Read(long n, uint8_t* buffer, std::string* error) override {
        if (reader.ReadFrame(buffer, error)) return true;
        if (!error->empty()) *error = "'" + m_path + "', frame " + std::to_string(n + 1) + ": " + *error;
        return false;
    }

  private:
    std::string m_path;
};

class ToneAudio : public AudioInput {
  public:
    explicit ToneAudio(uint64_t frames) : m_total(frames) {}
    uint64_t TotalFrames() const override { return m_total; }
    size_t Read(int16_t* buffer, size_t maxFrames) override {
        // With 1000 frames in all and 900 done, a request for 480 gives 100 and the next one 0.
        size_t n = size_t(std::min<uint64_t>(maxFrames, m_total - m_done));
        FillTone(buffer, n, m_done);
        m_done += n;
        return n;
    }

  private:
    uint64_t m_total, m_done = 0;
};

class WavAudio : public AudioInput {
  public:
    WavReader reader;
    // A stereo frame of 16-bit samples takes 4 bytes: 176,400 data bytes are 44,100 frames, and an
    // incomplete last frame is not counted.
    uint64_t TotalFrames() const override { return reader.DataBytes() / 4; }
    size_t Read(int16_t* buffer, size_t maxFrames) override {
        return reader.Read(reinterpret_cast<uint8_t*>(buffer), maxFrames * 4) / 4;
    }
    std::string Error() const override { return reader.Error(); }
};
} // namespace

std::unique_ptr<VideoInput> MakePatternVideo(int width, int height, int fps, long frames) {
    return std::make_unique<PatternVideo>(width, height, fps, frames);
}

std::unique_ptr<VideoInput> OpenY4mVideo(const std::string& path, std::string* error) {
    auto v = std::make_unique<Y4mVideo>(path);
    if (!v->reader.Open(path, error)) return nullptr;
    // A file too short for its first frame is refused before buffers of the header's size are
    // made: a header of 8192x8192 and a few bytes would otherwise cost a gigabyte to refuse.
    const uint64_t held = v->reader.BytesAfterHeader(), frame = v->reader.FrameBytes() + 6;
    // A 320x240 frame needs 115,200 bytes of I420 and 6 for its frame line, 115,206 together. A
    // file with nothing after the header passes here.
    if (held > 0 && held < frame) {
        *error = "'" + path + "', frame 1: truncated YUV4MPEG2 frame (" + std::to_string(held) +
                 " bytes follow the header; a frame of " + std::to_string(v->reader.Width()) + "x" +
                 std::to_string(v->reader.Height()) + " takes " + std::to_string(frame) + ")";
        return nullptr;
    }
    return v;
}

std::unique_ptr<AudioInput> MakeToneAudio(uint64_t frames) {
    return std::make_unique<ToneAudio>(frames);
}

std::unique_ptr<AudioInput> OpenWavAudio(const std::string& path, std::string* error) {
    auto a = std::make_unique<WavAudio>();
    if (!a->reader.Open(path, error)) return nullptr;
    return a;
}
