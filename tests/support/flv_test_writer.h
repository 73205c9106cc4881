// A minimal FLV file of video tags, for letting an outside decoder read coded pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FlvTestWriter {
  public:
    FlvTestWriter(); // the header (video only) and PreviousTagSize0
    // One video tag of codec 2 (Sorenson H.263): frame type 1 for a key frame, 2 otherwise.
    void addVideo(const uint8_t* picture, size_t size, bool key, uint32_t milliseconds);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    bool save(const std::string& path) const;

  private:
    std::vector<uint8_t> m_bytes;
};
