// Reads YUV4MPEG2 files with 4:2:0 frames, one frame at a time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Y4mReader {
  public:
    ~Y4mReader();
    // Opens and reads the header; false with a message for anything but a 4:2:0 stream.
    bool Open(const std::string& path, std::string* error);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Frame rate as a fraction.
    int RateNum() const { return m_rateNum; }
    int RateDen() const { return m_rateDen; }
    // Bytes of one I420 frame: Y plane, then U, then V (chroma rounded up).
    size_t FrameBytes() const;
    // The next frame into frame (FrameBytes() long); false at the end or on a damaged frame,
    // when error says which.
    bool ReadFrame(uint8_t* frame, std::string* error);
    // Frames in the file, counted from its size (frames of one size each).
    long FrameCount() const { return m_frameCount; }
    // The bytes after the stream header.
    uint64_t BytesAfterHeader() const { return m_bytesAfterHeader; }

  private:
    FILE* m_file = nullptr;
    int m_width = 0, m_height = 0, m_rateNum = 25, m_rateDen = 1;
    long m_frameCount = 0;
    uint64_t m_bytesAfterHeader = 0;
};
