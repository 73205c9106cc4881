/*
 * Queues MP3 records as chunks and cuts them into sound stream block tags. AddRecords fills the
 * back of the queue; both public builders go through Next, which plans on a copy of the pacer, has
 * Build write the tag, and then drops the used frames from the front.
 */
#include "SWFMux/SwfSoundStream.h"

#include "AudioEncoder/Mp3Record.h"

SwfSoundStream::SwfSoundStream(int nSampleRate, int nFps)
    : m_pacer(nSampleRate, nFps), m_buffer(kTagBufferSize) {}

SwfSoundStream::SplitResult SwfSoundStream::AddRecords(const uint8_t* data, size_t length) {
    // Tested before the pointer, so an empty run with a null pointer is Ok, not NoData.
    if (length == 0) return SplitResult::Ok;
    if (!data) return SplitResult::NoData;
    Mp3RecordReader reader(data, length);
    const uint8_t* payload = nullptr;
    uint32_t n = 0;
    while (reader.Next(&payload, &n))
        m_lstFrames.emplace_back(n, payload);
    return reader.Malformed() ? SplitResult::TruncatedRecord : SplitResult::Ok;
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
    // Build reads these frames by index from the front, so they can go only after it has
    // succeeded.
    m_lstFrames.erase(m_lstFrames.begin(), m_lstFrames.begin() + block.nMp3Frames);
    return true;
}

bool SwfSoundStream::Build(const SwfSoundPacer::Block& block, SwfMuxChunk* out) {
    TAG* tag = &m_buffer.tag;
    swf_ResetTag(tag, ST_SOUNDSTREAMBLOCK);
    if (!block.bEmpty) {
        // A negative seek count goes out in two's complement: -100 is written as 65436, bytes 9C
        // FF.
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
