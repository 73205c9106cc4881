// The one byte chunk of both multiplexers: a complete tag (FLV tag with its PreviousTagSize, or
// SWF record header and body), the MP3 bytes of one record, or an assembled SWF frame. The chunk
// owns its bytes; copies never share them, so a queued tag does not depend on the buffer it was
// built from.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

class MuxChunk {
  public:
    MuxChunk() = default;
    // Joins a header and a body into one array (together at most 4 GiB - 1, else length_error).
    MuxChunk(const uint8_t* header, uint32_t headerLength, const uint8_t* body, uint32_t bodyLength);
    // Copies length bytes.
    MuxChunk(uint32_t length, const uint8_t* bytes);
    // Joins the pieces, in order, into one array (together at most 4 GiB - 1, else length_error).
    MuxChunk(std::initializer_list<std::span<const uint8_t>> pieces);
    MuxChunk(const MuxChunk& other);
    MuxChunk& operator=(const MuxChunk& other);
    // A move hands the array over and leaves the source empty.
    MuxChunk(MuxChunk&& other) noexcept;
    MuxChunk& operator=(MuxChunk&& other) noexcept;
    ~MuxChunk() = default;

    const uint8_t* Data() const { return m_pData.get(); }
    uint32_t Length() const { return m_nLength; }

  protected:
    // length bytes to be filled in by the maker (a derived packet type).
    explicit MuxChunk(uint32_t length);
    uint8_t* MutableData() { return m_pData.get(); }

  private:
    std::unique_ptr<uint8_t[]> m_pData;
    uint32_t m_nLength = 0;
};
