// The pacing of an MP3 sound stream over SWF frames: how many MP3 frames the SOUNDSTREAMBLOCK of
// each SWF frame carries, its SampleCount and its SeekSamples, from counts alone.
//
// S counts the audio samples put into blocks, A the same audio measured in SWF frames (grown by
// F per MP3 frame, never recomputed from S, so its rounding decides a tie with N), B the sample
// position the next non-empty block must reach, N the SWF frame whose block comes next. The block
// of frame N takes MP3 frames until S reaches B; when the audio already runs ahead of the frame
// (N < A) the frame gets an empty block instead.
#pragma once
#include <cstddef>
#include <cstdint>

class SwfSoundPacer {
  public:
    struct Block {
        bool bEmpty = false;       // an empty block: no body at all
        int nMp3Frames = 0;        // k, the MP3 frames the block carries
        uint16_t wSampleCount = 0; // k x spf, modulo 65536
        int16_t nSeekSamples = 0;  // the low 16 bits of the value the previous block computed
    };

    // Samples per MP3 frame at a sample rate: 576 up to 22,050 Hz, else 1152.
    static int SamplesPerMp3Frame(int nSampleRate);
    // The pacing divides by both: a rate or frame rate below 1 cannot be paced.
    static bool AcceptsRates(int nSampleRate, int nFps) { return nSampleRate > 0 && nFps > 0; }

    // With rates that AcceptsRates refuses the pacer stays invalid and plans no block.
    SwfSoundPacer(int nSampleRate, int nFps);
    bool Valid() const { return m_bValid; }

    // Plans the block of frame N with nQueued MP3 frames waiting. false, with the state as it
    // was, when more frames are needed than are queued; the same count is tried again later.
    bool PlanBlock(size_t nQueued, Block* out);
    // At the end of the stream, while MP3 frames are left: the block PlanBlock plans or, when
    // fewer frames are left than it needs, a last block that carries all nQueued of them, after
    // which the pacing moves on as after a whole block. false when nothing is queued.
    bool PlanBlockAtEnd(size_t nQueued, Block* out);

    int SamplesPerMp3Frame() const { return m_nSpf; }
    int SamplesPerSwfFrame() const { return m_nSpfSwf; }
    int64_t SamplesTaken() const { return m_nSamplesTaken; } // S
    double AudioFrames() const { return m_dAudioFrames; }    // A
    double SampleTarget() const { return m_dSampleTarget; }  // B
    int SeekSamples() const { return m_nSeekSamples; }       // SeekSamples of the next block
    int Frame() const { return m_nFrame; }                   // N

  private:
    void Commit(int nMp3Frames, Block* out);

    bool m_bValid;
    int m_nSpf;           // spf
    int m_nSpfSwf;        // SPF = rate / fps, truncated
    double m_dFrameShare; // F = fps / (rate / spf): one MP3 frame in SWF frames
    int64_t m_nSamplesTaken = 0;
    double m_dAudioFrames = 0.0;
    double m_dSampleTarget = 0.0;
    int m_nSeekSamples = 0;
    int m_nFrame = 1;
};
