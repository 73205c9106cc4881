#include "SWFMux/SwfVideoTag.h"

SwfVideoTagBuilder::SwfVideoTagBuilder() : m_buffer(kTagBufferSize) {}

SwfVideoTagBuilder::Result SwfVideoTagBuilder::Build(const uint8_t* picture, size_t length,
                                                     SwfMuxChunk* out) {
    if (length == 0) return Result::Empty;
    if (!picture) return Result::NoData;
    if (length > kMaxPicture) return Result::TooLarge;

    TAG* tag = &m_buffer.tag;
    swf_ResetTag(tag, ST_VIDEOFRAME);
    if (swf_SetU16(tag, kSwfVideoCharacter) || swf_SetU16(tag, U16(m_nFrameNumber)))
        return Result::OutOfMemory;
    // The picture goes in one block behind the 4-byte prefix, growing the buffer if it must.
    if (!AppendToTag(tag, picture, length)) return Result::OutOfMemory;
    ++m_nFrameNumber;
    *out = TagToChunk(*tag);
    return Result::Built;
}
