// Where the sample host's source takes its media from: the built-in pattern and tone, or files.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "wav_reader.h"
#include "y4m_reader.h"

// Video frames, in the subtype the source pin offers.
class VideoInput {
  public:
    virtual ~VideoInput() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool IsI420() const = 0; // else bottom-up RGB32
    virtual int RateNum() const = 0;
    virtual int RateDen() const = 0;
    virtual size_t FrameBytes() const = 0;
    virtual long FrameCount() const = 0;
    // Frame n (0, 1, ... in order) into buffer; false at the end or on a read error (error set).
    virtual bool Read(long n, uint8_t* buffer, std::string* error) = 0;
};

// 16-bit stereo 44,100 Hz PCM.
class AudioInput {
  public:
    virtual ~AudioInput() = default;
    virtual uint64_t TotalFrames() const = 0;
    // Up to maxFrames stereo frames into buffer; 0 at the end or on a read error.
    virtual size_t Read(int16_t* buffer, size_t maxFrames) = 0;
    // Why Read gave 0 before the end (a file cut short while it was read); empty at the end.
    virtual std::string Error() const { return {}; }
};

std::unique_ptr<VideoInput> MakePatternVideo(int width, int height, int fps, long frames);
std::unique_ptr<VideoInput> OpenY4mVideo(const std::string& path, std::string* error);
std::unique_ptr<AudioInput> MakeToneAudio(uint64_t frames);
std::unique_ptr<AudioInput> OpenWavAudio(const std::string& path, std::string* error);
