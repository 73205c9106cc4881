// One element of the multiplexer's queues: a complete tag (record header and body), or the MP3
// bytes of one record in the audio input's frame list. The chunk owns its bytes; copies never
// share them, so a queued tag does not depend on the buffer it was built from.
#pragma once
#include <cstdint>
#include <memory>

class SwfMuxChunk {
  public:
    SwfMuxChunk() = default;
    // Joins a header and a body into one array (together at most 4 GiB - 1, else length_error).
    SwfMuxChunk(const uint8_t* header, uint32_t headerLength, const uint8_t* body, uint32_t bodyLength);
    // Copies length bytes.
    SwfMuxChunk(uint32_t length, const uint8_t* bytes);
    SwfMuxChunk(const SwfMuxChunk& other);
    SwfMuxChunk& operator=(const SwfMuxChunk& other);
    // A move hands the array over and leaves the source empty.
    SwfMuxChunk(SwfMuxChunk&& other) noexcept;
    SwfMuxChunk& operator=(SwfMuxChunk&& other) noexcept;
    ~SwfMuxChunk() = default;

    const uint8_t* Data() const { return m_pData.get(); }
    uint32_t Length() const { return m_nLength; }

  private:
    std::unique_ptr<uint8_t[]> m_pData;
    uint32_t m_nLength = 0;
};
