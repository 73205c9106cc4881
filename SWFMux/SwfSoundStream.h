// The sound stream of a SWF movie: the MP3 records that arrive in runs are kept one element per
// record, and cut into SOUNDSTREAMBLOCK tags (code 19), one per SWF frame, as SwfSoundPacer
// paces them. A block's body is SampleCount (u16), SeekSamples (s16) and the MP3 bytes of its
// records; an empty block has no body and is the two bytes C0 04.
//
// Records are appended to the block's tag straight from their elements, so a record of any
// length is carried whole and nothing is copied through a buffer of fixed size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "SWFMux/SwfMuxChunk.h"
#include "SWFMux/SwfSoundPacer.h"
#include "SWFMux/SwfTagChunk.h"

class SwfSoundStream {
  public:
    static constexpr uint32_t kTagBufferSize = 128 * 1024;

    enum class SplitResult {
        Ok,
        NoData,          // bytes announced but no buffer to read them from: nothing taken
        TruncatedRecord, // a length word or record runs past the end of the data: the whole
                         // records before it are taken, the rest is dropped
    };

    // Invalid (see Valid) when the rates cannot be paced; allocates the tag buffer, which the
    // first block allocates again if that failed.
    SwfSoundStream(int nSampleRate, int nFps);

    bool Valid() const { return m_pacer.Valid(); }

    // Takes a run of Mp3Records (a u32 little-endian length, then that many MP3 bytes, repeated).
    // Every record becomes one element, a record of length 0 too.
    SplitResult AddRecords(const uint8_t* data, size_t length);

    // Builds the next block, record header included, into out. false when too few MP3 frames are
    // queued for it (or its tag could not grow): nothing changes and it is tried again later.
    bool BuildBlock(SwfMuxChunk* out);
    // At the end of the stream: the next block while MP3 frames are left, the last one carrying
    // the frames that do not make up a whole block. false when none are left.
    bool BuildBlockAtEnd(SwfMuxChunk* out);

    bool HasBuffer() const { return m_buffer.tag.data != nullptr; }
    size_t QueuedMp3Frames() const { return m_lstFrames.size(); }
    const SwfSoundPacer& Pacer() const { return m_pacer; }

  private:
    bool Next(bool bAtEnd, SwfMuxChunk* out);
    bool Build(const SwfSoundPacer::Block& block, SwfMuxChunk* out);

    std::deque<SwfMuxChunk> m_lstFrames; // the MP3 bytes of each record, oldest first
    SwfSoundPacer m_pacer;
    SwfTagBuffer m_buffer;
};
