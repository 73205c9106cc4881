// The FLV multiplexer's logic: video pictures and Mp3Record runs become FLV tags with running
// times, interleaved by time into output samples.
//
// Each output sample holds one video tag and the audio tags whose times lie below the video
// tag's time plus one frame period (its limit). A video tag is ready once an audio tag at or
// past its limit has arrived, or once the audio has ended; without sound every video tag is
// ready at once. When both inputs have ended everything still queued goes out, in time order,
// and audio that outlasts the video follows the last video tag.
//
// Delivery policy: one sample (one video tag with its audio) after each arrival, so a backlog
// shrinks by one video tag per arriving sample; at the end of the whole stream all of it. Not
// thread-safe: the multiplexer calls it under its streaming lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "FLVMux/FlvPacket.h"
#include "FLVMux/FlvStreamClock.h"
#include "GenericDShow/Mux/MuxLogic.h"

class FlvInterleaver : public MuxLogic {
  public:
    FlvInterleaver(bool hasAudio, int fps);

    bool HasAudio() const { return m_hasAudio; }
    int FrameRate() const { return m_fps; }

    // One picture becomes one video tag (0x12 for a key frame, 0x22 otherwise; an empty picture
    // still makes a tag, and so does one with no bytes to read). The video time moves on by one
    // frame period in every case. Refused when no tag was made: the frame rate is not positive,
    // or the picture is too long for a tag.
    MuxAdd AddVideo(const uint8_t* picture, size_t n, bool keyFrame) override;

    // Every record of a run becomes one audio tag (0x2F), one MP3 frame period apart; a record of
    // length 0 too (a tag with DataSize 1). Nothing for a run with no bytes to read. Refused when
    // the run is malformed or the filter has no sound: the whole records before the fault are
    // taken, nothing past it is read.
    MuxAdd AddAudio(const uint8_t* records, size_t n) override;

    // End of stream on an input. true when the end of stream goes on downstream now, after
    // everything queued (all of it is then due) has been taken out: at the first end of the
    // video when the audio has ended (or there is no sound), and at every end of the audio once
    // the video has ended. A repeated end of the video changes nothing.
    bool EndVideo() override;
    bool EndAudio() override;
    bool Ended() const { return m_videoEnded && (m_audioEnded || !m_hasAudio); }

    // The tags of an input that wait for the other input's.
    size_t Backlog(MuxSide side) const override {
        return side == MuxSide::Video ? m_video.size() : m_audio.size();
    }

    // Tags not yet released plus tags released and not yet taken out.
    size_t QueuedPackets() const { return m_video.size() + m_audio.size() + Output().Chunks(); }

  protected:
    bool UnitReady() const override;
    void ReleaseUnit() override;

  private:
    // The limit of the head video tag: its time plus one frame period, truncated.
    uint64_t HeadLimit() const;

    bool m_hasAudio;
    int m_fps;
    FlvStreamClock m_videoClock;
    FlvStreamClock m_audioClock;
    std::deque<FlvPacket> m_video;
    std::deque<FlvPacket> m_audio;
    bool m_videoEnded = false;
    bool m_audioEnded = false;
};
