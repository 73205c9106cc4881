// Reads 16-bit stereo 44,100 Hz PCM from a WAV file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class WavReader {
  public:
    ~WavReader();
    // Opens the file and finds its data; false with a message naming what was found for
    // anything but 16-bit stereo PCM at 44,100 Hz.
    bool Open(const std::string& path, std::string* error);
    // Up to n bytes of PCM; 0 at the end.
    size_t Read(uint8_t* buffer, size_t n);
    uint64_t DataBytes() const { return m_dataBytes; }

  private:
    FILE* m_file = nullptr;
    uint64_t m_dataBytes = 0, m_left = 0;
};
