// The FLV multiplexer's logic: video pictures and Mp3Record runs become FLV tags with running
// times, interleaved by time into output samples.
//
// Each output sample holds one video tag and the audio tags whose times lie below the video
// tag's time plus one frame period (its limit). A video tag becomes due once an audio tag at or
// past its limit has arrived, or once the audio has ended; without sound every video tag is due
// at once. When both inputs have ended everything still queued is due, in time order, and audio
// that outlasts the video follows the last video tag. Due samples should be taken out as soon
// as possible (SampleDue / FillSample): then the queues hold only what waits for the other
// input, and memory stays flat however long the export runs.
//
// Not thread-safe: the multiplexer calls it under its streaming lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "FLVMux/FlvOutputQueue.h"
#include "FLVMux/FlvPacket.h"
#include "FLVMux/FlvStreamClock.h"

class FlvInterleaver {
  public:
    FlvInterleaver(bool hasAudio, int fps);

    bool HasAudio() const { return m_hasAudio; }
    int FrameRate() const { return m_fps; }

    // One picture becomes one video tag (0x12 for a key frame, 0x22 otherwise; an empty picture
    // still makes a tag). The video time moves on by one frame period in every case. false when
    // no tag was made: the frame rate is not positive, or the picture is too long for a tag.
    bool AddVideo(const uint8_t* picture, size_t n, bool keyFrame);

    // Every record of a run becomes one audio tag (0x2F), one MP3 frame period apart. Records of
    // length 0 carry no sound and make no tag. false when the run is malformed or the filter has
    // no sound: the whole records before the fault are taken, nothing past it is read.
    bool AddAudio(const uint8_t* records, size_t n);

    // End of stream on an input. true exactly once: from the call that ends the whole stream
    // (video, and audio when there is sound); everything queued is then due, and once it has
    // been taken out the end of stream goes on downstream.
    bool EndVideo();
    bool EndAudio();
    bool Ended() const { return m_videoEnded && (m_audioEnded || !m_hasAudio); }

    bool SampleDue() const { return !m_due.Empty(); }
    // Writes the next due sample into out (at most capacity bytes, capacity > 0) and returns its
    // length, 0 when nothing is due. Tags that do not fit stay queued for the following sample.
    size_t FillSample(uint8_t* out, size_t capacity) { return m_due.Fill(out, capacity); }

    // Tags waiting for the other input plus tags due and not yet taken out.
    size_t QueuedPackets() const { return m_video.size() + m_audio.size() + m_due.Packets(); }

  private:
    void Schedule();
    bool ReportEnd();

    bool m_hasAudio;
    int m_fps;
    FlvStreamClock m_videoClock;
    FlvStreamClock m_audioClock;
    std::deque<FlvPacket> m_video;
    std::deque<FlvPacket> m_audio;
    FlvOutputQueue m_due;
    bool m_videoEnded = false;
    bool m_audioEnded = false;
    bool m_endReported = false;
};
