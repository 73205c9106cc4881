#include "SWFMux/SwfSoundStream.h"

SwfSoundStream::SwfSoundStream(int nSampleRate, int nFps)
    : m_pacer(nSampleRate, nFps), m_buffer(kTagBufferSize) {}

SwfSoundStream::SplitResult SwfSoundStream::AddRecords(const uint8_t* data, size_t length) {
    if (length == 0) return SplitResult::Ok;
    if (!data) return SplitResult::NoData;
    size_t offset = 0;
    while (offset < length) {
        if (length - offset < 4) return SplitResult::TruncatedRecord;
        const uint8_t* p = data + offset;
        uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        offset += 4;
        if (n > length - offset) return SplitResult::TruncatedRecord;
        m_lstFrames.emplace_back(n, data + offset);
        offset += n;
    }
    return SplitResult::Ok;
}

bool SwfSoundStream::BuildBlock(SwfMuxChunk* out) {
    return Next(false, out);
}
bool SwfSoundStream::BuildBlockAtEnd(SwfMuxChunk* out) {
    return Next(true, out);
}

bool SwfSoundStream::Next(bool bAtEnd, SwfMuxChunk* out) {
    // The pacing moves on only once the block is built, so a failed build leaves it as it was.
    SwfSoundPacer next = m_pacer;
    SwfSoundPacer::Block block;
    size_t queued = m_lstFrames.size();
    bool planned = bAtEnd ? next.PlanBlockAtEnd(queued, &block) : next.PlanBlock(queued, &block);
    if (!planned || !Build(block, out)) return false;
    m_pacer = next;
    m_lstFrames.erase(m_lstFrames.begin(), m_lstFrames.begin() + block.nMp3Frames);
    return true;
}

bool SwfSoundStream::Build(const SwfSoundPacer::Block& block, SwfMuxChunk* out) {
    TAG* tag = &m_buffer.tag;
    swf_ResetTag(tag, ST_SOUNDSTREAMBLOCK);
    if (!block.bEmpty) {
        if (swf_SetU16(tag, block.wSampleCount) || swf_SetU16(tag, uint16_t(block.nSeekSamples)))
            return false;
        for (int i = 0; i < block.nMp3Frames; ++i) {
            const SwfMuxChunk& frame = m_lstFrames[size_t(i)];
            if (!AppendToTag(tag, frame.Data(), frame.Length())) return false;
        }
    }
    *out = TagToChunk(*tag);
    return true;
}
