// <mmreg.h> alone: the wave format tags and records.
#include <mmreg.h>

WAVEFORMATEX UsesMmreg(const MPEGLAYER3WAVEFORMAT& mp3, const WAVEFORMATEXTENSIBLE& extensible) {
    WAVEFORMATEX wfx = mp3.wfx;
    if (extensible.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) wfx = extensible.Format;
    if (wfx.wFormatTag != WAVE_FORMAT_MPEGLAYER3) wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nBlockAlign = WORD(wfx.nChannels * wfx.wBitsPerSample / 8);
    wfx.nAvgBytesPerSec = wfx.nSamplesPerSec * wfx.nBlockAlign;
    return wfx;
}
