// VIDEOFRAME tags (code 61) from Sorenson H.263 pictures: StreamID 99, FrameNum, then the picture
// exactly as received. The body is built in one tag buffer of 512 KiB that is reused for every
// picture; a larger picture grows it the way the tag library grows a buffer, so no picture is
// ever cut or written past the buffer's end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "SWFMux/SwfMuxChunk.h"
#include "SWFMux/SwfTagChunk.h"

// The character id of the video stream that the file header defines.
constexpr uint16_t kSwfVideoCharacter = 99;

class SwfVideoTagBuilder {
  public:
    static constexpr uint32_t kTagBufferSize = 512 * 1024;
    // The largest picture a tag can carry: its body length must fit the record header's u32,
    // and the record header and body must fit one chunk.
    static constexpr size_t kMaxPicture = UINT32_MAX - 4 - 6;

    enum class Result {
        Built,       // the tag is in the chunk, the frame number moved on
        Empty,       // a picture of 0 bytes: nothing built, the frame number is unchanged
        NoData,      // bytes announced but no buffer to read them from: nothing built
        TooLarge,    // longer than kMaxPicture: nothing built
        OutOfMemory, // the tag buffer could not hold the picture: nothing built
    };

    // Allocates the tag buffer; when that fails the buffer is allocated at the first picture.
    SwfVideoTagBuilder();

    // Builds the next picture's tag, record header included, into out.
    Result Build(const uint8_t* picture, size_t length, SwfMuxChunk* out);

    bool HasBuffer() const { return m_buffer.tag.data != nullptr; }
    // The FrameNum of the next tag is its low 16 bits; the count itself goes on past 65,535.
    uint32_t FrameNumber() const { return m_nFrameNumber; }

  private:
    SwfTagBuffer m_buffer;
    uint32_t m_nFrameNumber = 0;
};
