// A source of the streams the Flash encoders deliver, for graph tests of the multiplexers and
// writers: a video pin "Video" with one Sorenson H.263 picture per sample (MEDIATYPE_Stream,
// MEDIASUBTYPE_FlvH263; the moving pattern coded by H263Coder, key frames marked as sync points)
// and, optionally, an audio pin "Audio" with runs of Mp3Records of a stereo sine tone
// (MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Packet) as long as the video. Each pin runs on its own
// worker thread, so the two streams arrive interleaved as the threads go; or, with oneThread,
// the video pin's thread delivers both: the first picture, then the whole sound and its end of
// stream, then the other pictures.
#pragma once
#include <functional>
#include <vector>

#include "dshow/streams.h"

struct FlashSourceConfig {
    int width = 176, height = 144;
    int fps = 10;
    int frames = 30;
    int quality = 75;
    int keyframe = 10;
    bool audio = true;
    double toneHz = 1000.0;
    double toneAmplitude = 12000.0;
    // PCM fed to the MP3 coder per audio sample, in stereo frames (0.1 s).
    int pcmFramesPerSample = 4410;
    bool oneThread = false;
};

class FlashTestSource : public CSource {
  public:
    static FlashTestSource* Create(const FlashSourceConfig& config, IBaseFilter** ppFilter);

    const FlashSourceConfig& Config() const { return m_config; }
    // The source frame k (bottom-up RGB32) that picture k codes.
    static std::vector<uint8_t> Frame(const FlashSourceConfig& config, int k);

    // With oneThread: delivers the whole sound and its end of stream on the calling thread.
    void DeliverSound() {
        if (m_deliverSound) m_deliverSound();
    }

  private:
    explicit FlashTestSource(const FlashSourceConfig& config);
    FlashSourceConfig m_config;
    std::function<void()> m_deliverSound;
};
