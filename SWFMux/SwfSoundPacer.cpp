#include "SWFMux/SwfSoundPacer.h"

int SwfSoundPacer::SamplesPerMp3Frame(int nSampleRate) {
    return nSampleRate <= 22050 ? 576 : 1152;
}

SwfSoundPacer::SwfSoundPacer(int nSampleRate, int nFps)
    : m_bValid(AcceptsRates(nSampleRate, nFps)), m_nSpf(SamplesPerMp3Frame(nSampleRate)),
      m_nSpfSwf(m_bValid ? nSampleRate / nFps : 0),
      m_dFrameShare(m_bValid ? double(nFps) / (double(nSampleRate) / m_nSpf) : 0.0) {}

bool SwfSoundPacer::PlanBlock(size_t nQueued, Block* out) {
    if (!m_bValid) return false;
    if (double(m_nFrame) < m_dAudioFrames) {
        // The audio is ahead of this frame: it gets an empty block, and only the target moves.
        m_dSampleTarget += m_nSpfSwf;
        ++m_nFrame;
        *out = Block{};
        out->bEmpty = true;
        return true;
    }
    int k = 0;
    do {
        m_nSamplesTaken += m_nSpf;
        m_dAudioFrames += m_dFrameShare;
        ++k;
    } while (double(m_nSamplesTaken) < m_dSampleTarget);
    if (nQueued < size_t(k)) {
        m_dAudioFrames -= k * m_dFrameShare;
        m_nSamplesTaken -= int64_t(k) * m_nSpf;
        return false;
    }
    Commit(k, out);
    return true;
}

bool SwfSoundPacer::PlanBlockAtEnd(size_t nQueued, Block* out) {
    if (!m_bValid || nQueued == 0) return false;
    if (PlanBlock(nQueued, out)) return true;
    int k = int(nQueued); // fewer than one block needs, so small
    for (int i = 0; i < k; ++i) {
        m_nSamplesTaken += m_nSpf;
        m_dAudioFrames += m_dFrameShare;
    }
    Commit(k, out);
    return true;
}

// The block of frame N with k MP3 frames counted into S and A already.
void SwfSoundPacer::Commit(int k, Block* out) {
    out->bEmpty = false;
    out->nMp3Frames = k;
    out->wSampleCount = uint16_t(int64_t(k) * m_nSpf);
    out->nSeekSamples = int16_t(uint16_t(m_nSeekSamples));
    m_nSeekSamples = m_nSpf - int(double(m_nSamplesTaken) - m_dSampleTarget);
    m_dSampleTarget += m_nSpfSwf;
    ++m_nFrame;
}
