// The coding side of the WM ASF Writer, on plain buffers: Windows Media video (libavcodec's
// wmv2 or wmv1) and Windows Media Audio (wmav2 or wmav1) encoded as the input arrives and written
// into an ASF file by libavformat's asf muxer, so that memory stays flat however long the file.
//
// Pictures are converted to the encoder's format and size with libswscale, PCM to its rate,
// channels and sample format with libswresample. Times are in 100-ns units.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AsfVideoSettings {
    int width = 0, height = 0;   // the file's picture size
    int bitRate = 0;             // bits per second
    bool wmv1 = false;           // Windows Media Video 7 instead of 8
    int64_t frameDuration = 0;   // 100-ns units; 0: 1/25 s
    int64_t keyFrameSpacing = 0; // 100-ns units between key frames; 0: every 8 seconds
    int bufferWindowMs = 0;      // the rate control's buffer; 0: 5 seconds
    int quality = 0;             // 0 to 100, 0 when not given
};

struct AsfAudioSettings {
    int sampleRate = 0, channels = 0;
    int bitRate = 0;
    bool wmav1 = false; // Windows Media Audio 1 instead of 2
};

// What arrives at a video input.
enum class PictureLayout { Rgb32, Rgb24, I420, Yv12, Yuy2 };
struct PictureFormat {
    PictureLayout layout = PictureLayout::Rgb32;
    int width = 0, height = 0;
    bool bottomUp = true; // RGB rows stored bottom row first
};

// What arrives at an audio input: integer PCM (8-bit unsigned, 16, 24 or 32-bit signed).
struct PcmFormat {
    int sampleRate = 0, channels = 0, bitsPerSample = 0;
};

// What a stream's check found.
enum class AsfStreamCheck {
    Ok,
    EncoderMissing,  // libavcodec has no such encoder
    SettingsRefused, // the encoder refuses the size, rate or bit rate
    OutOfMemory,
};

class AsfFileEncoder {
  public:
    AsfFileEncoder();
    ~AsfFileEncoder(); // closes the file (completing it) when still open
    AsfFileEncoder(const AsfFileEncoder&) = delete;
    AsfFileEncoder& operator=(const AsfFileEncoder&) = delete;

    // Whether the encoder of a stream exists and takes these settings.
    static AsfStreamCheck CheckVideo(const AsfVideoSettings& video);
    static AsfStreamCheck CheckAudio(const AsfAudioSettings& audio);

    // The streams of the file, in order, and the input each one takes; before Open.
    int AddVideo(const AsfVideoSettings& video, const PictureFormat& input);
    int AddAudio(const AsfAudioSettings& audio, const PcmFormat& input);

    // Creates the file (replacing one of that name), opens the encoders and writes the header.
    bool Open(const std::string& path);
    // The errno of a file that could not be created by Open, else 0.
    int OpenErrno() const { return m_openErrno; }
    bool IsOpen() const;

    // One picture of the stream's input format starting at `start`; false on a coding or write
    // failure (which stays: the file is then no longer written).
    bool WriteVideo(int stream, const uint8_t* data, size_t bytes, int64_t start);
    // PCM of the stream's input format. The first call's start places the stream; the data after
    // it follows without gaps.
    bool WriteAudio(int stream, const uint8_t* data, size_t bytes, int64_t start);
    // The time the stream's written data reaches (the end of its last picture or PCM frame).
    int64_t Reached(int stream) const;

    // Flushes the encoders, completes the file's header and index and closes it.
    bool Finish();

    // Why the first call that failed did (what failed and libav's words for why), for the log.
    const std::string& Error() const { return m_error; }

  private:
    struct Stream;
    struct Output;
    bool WritePackets(Stream& s);
    bool EncodeAudio(Stream& s, bool flush);
    // Keeps the first cause; false, for the caller's answer.
    bool Fail(const std::string& cause);
    bool AvFail(const std::string& what, int err);
    std::vector<std::unique_ptr<Stream>> m_streams;
    std::unique_ptr<Output> m_out;
    bool m_failed = false;
    int m_openErrno = 0;
    std::string m_error;
};
