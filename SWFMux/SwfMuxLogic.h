// The SWF multiplexer's logic on plain buffers: pictures become VIDEOFRAME tags, Mp3Record runs
// SOUNDSTREAMBLOCK tags paced to the frame rate, each in its queue, and the frame assembler makes
// one SWF frame of them at a time.
//
// Delivery policy: after an arrival at most one frame is released, so a backlog shrinks by one
// frame per arrival; at the end of the whole stream every frame still to come goes out. A frame
// is one unit; one larger than an output sample is spread over several, whole.
//
// Not thread-safe: the multiplexer calls it under its streaming lock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "GenericDShow/Mux/MuxLogic.h"
#include "SWFMux/SwfFrameAssembler.h"
#include "SWFMux/SwfMuxQueues.h"
#include "SWFMux/SwfSoundStream.h"
#include "SWFMux/SwfVideoTag.h"

class SwfMuxLogic : public MuxLogic {
  public:
    SwfMuxLogic(bool bAudioPresent, int nSampleRate, int nFps);

    // A picture of n > 0 bytes becomes the next VIDEOFRAME tag: Queued; Nothing for an empty
    // one (no frame number is used); Refused for one with no bytes to read or too long for a
    // tag; OutOfMemory when its tag could not be built.
    MuxAdd AddVideo(const uint8_t* data, size_t n, bool keyFrame) override;
    // The records become MP3 frames of the sound stream, and every block that can be built now
    // is queued: Queued when there was one, else Nothing. A run cut short is taken up to the cut.
    MuxAdd AddAudio(const uint8_t* data, size_t n) override;
    // true when the end of stream goes downstream now: at the end of the later input (without
    // sound, of the video). A repeated video end changes nothing; an audio end after the video
    // has ended finishes again. At the audio's end the records left over go out in last blocks.
    bool EndVideo() override;
    bool EndAudio() override;

    // The sound input takes records only when the rates can be paced.
    bool Takes(MuxSide side) const override { return side == MuxSide::Video || SoundValid(); }
    bool SoundValid() const { return m_sound.Valid(); }
    // The tags of an input that wait for a partner of the other input's.
    size_t Backlog(MuxSide side) const override {
        return side == MuxSide::Video ? m_queues.m_lstVideo.size() : m_queues.m_lstAudio.size();
    }
    bool HasVideoBuffer() const { return m_video.HasBuffer(); }
    bool HasSoundBuffer() const { return m_sound.HasBuffer(); }
    SwfMuxQueues& Queues() { return m_queues; }
    const SwfFrameAssembler& Assembler() const { return m_assembler; }
    const SwfSoundStream& Sound() const { return m_sound; }

  protected:
    bool UnitReady() const override { return m_assembler.HasFrame(m_queues); }
    void ReleaseUnit() override;

  private:
    // Queues every block that can be built now; true when there was one.
    bool QueueBlocks(bool bAtEnd);

    SwfVideoTagBuilder m_video;
    SwfSoundStream m_sound;
    SwfMuxQueues m_queues;
    SwfFrameAssembler m_assembler;
};
