// Reads 16-bit stereo 44,100 Hz PCM from a WAV file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class WavReader {
  public:
    ~WavReader();
    // Opens the file and finds its data; false with a message naming what is wrong: not a WAV
    // file, a damaged or missing chunk, a data chunk that claims more than the file holds, no
    // sound at all, or any format but 16-bit stereo PCM at 44,100 Hz.
    bool Open(const std::string& path, std::string* error);
    // Up to n bytes of PCM, whole stereo frames only; 0 at the end or on a read error.
    size_t Read(uint8_t* buffer, size_t n);
    uint64_t DataBytes() const { return m_dataBytes; }
    // Why Read ended before the data did (the file shrank, or the system failed to read); empty
    // at the true end.
    const std::string& Error() const { return m_error; }

  private:
    FILE* m_file = nullptr;
    std::string m_path, m_error;
    uint64_t m_dataBytes = 0, m_left = 0;
};
