// Assembles the SWF frames of the movie from the queued tags, one frame per output sample:
//
//   PLACEOBJECT2  the video character placed (first frame) or moved to the next ratio (later ones)
//   VIDEOFRAME    the head of the video queue
//   SOUNDSTREAMBLOCK  with sound: the head of the audio queue
//   SHOWFRAME     40 00
//
// With sound, frames are strict pairs of a video tag and a sound block while both streams run.
// Once a stream has ended and its queue is empty, the other stream's tags go on alone: video
// tags in frames without a sound block, sound blocks in frames of their own (SOUNDSTREAMBLOCK and
// SHOWFRAME, the last picture staying on screen), so nothing either stream delivered is lost.
//
// The multiplexer's logic decides when to take a frame (after each arrival, and all of them when
// the end of stream is due); each frame is taken out of the queues as one chunk.
#pragma once
#include <cstddef>
#include <cstdint>

#include "SWFMux/SwfMuxChunk.h"
#include "SWFMux/SwfMuxQueues.h"
#include "SWFMux/SwfTagChunk.h"

class SwfFrameAssembler {
  public:
    // The longest PLACEOBJECT2 tag: header 2, flags 1, depth 2, character or ratio 2.
    static constexpr size_t kMaxPlaceObject = 7;

    explicit SwfFrameAssembler(bool bAudioPresent);

    // Writes the next PLACEOBJECT2 tag, record header included, at the start of buffer (room for
    // kMaxPlaceObject bytes) and returns its length. Frame 0 places character 99 at depth 1;
    // frame n moves depth 1 to ratio n, whose low 16 bits are written (none when they are 0).
    size_t BuildPlaceObject(uint8_t* buffer);

    // Whether a frame can be built from the queues now.
    bool HasFrame(const SwfMuxQueues& queues) const;
    // The next frame, its tags taken out of the queues; an empty chunk, with nothing changed,
    // when no frame is ready. When the chunk cannot be allocated (bad_alloc) nothing changes.
    SwfMuxChunk TakeFrame(SwfMuxQueues& queues);

    // The ends of the two inputs. true when the end of stream goes downstream now, after every
    // frame that HasFrame still finds has been built: at the end of the later input (without
    // sound, of the video). A repeated video end changes nothing; an audio end after the video
    // has ended finishes again.
    bool OnVideoEnd();
    bool OnAudioEnd();

    bool AudioPresent() const { return m_bAudioPresent; }
    bool VideoEnded() const { return m_bVideoEnded; }
    bool AudioEnded() const { return m_bAudioEnded; }
    // PLACEOBJECT2 tags built so far: the index of the next frame that carries a picture.
    uint32_t FramesDelivered() const { return m_nFramesDelivered; }

  private:
    struct Layout {
        bool bVideo = false, bAudio = false;
    };
    Layout NextLayout(const SwfMuxQueues& queues) const;

    SwfTagBuffer m_tagPlace;
    bool m_bAudioPresent;
    bool m_bAudioEnded;
    bool m_bVideoEnded = false;
    uint32_t m_nFramesDelivered = 0;
};
