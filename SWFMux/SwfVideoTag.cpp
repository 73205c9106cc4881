#include "SWFMux/SwfVideoTag.h"

SwfVideoTagBuilder::SwfVideoTagBuilder() : m_buffer(kTagBufferSize) {}

SwfVideoTagBuilder::Result SwfVideoTagBuilder::Build(const uint8_t* picture, size_t length,
                                                     SwfMuxChunk* out) {
    if (length == 0) return Result::Empty;
    if (!picture) return Result::NoData;
    if (length > kMaxPicture) return Result::TooLarge;

    swf_ResetTag(&m_buffer.tag, ST_VIDEOFRAME);
    if (swf_SetU16(&m_buffer.tag, kSwfVideoCharacter) || swf_SetU16(&m_buffer.tag, U16(m_nFrameNumber)))
        return Result::OutOfMemory;
    // The picture goes in one block behind the 4-byte prefix, growing the buffer if it must.
    if (!AppendToTag(&m_buffer.tag, picture, length)) return Result::OutOfMemory;
    ++m_nFrameNumber;
    *out = TagToChunk(m_buffer.tag);
    return Result::Built;
}
