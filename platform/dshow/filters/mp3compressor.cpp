/*
 * Turns PCM samples into MP3 data with one LAME encoder per streaming run. CheckInputType and
 * CheckTransform settle the formats, GetMediaType derives the output type from the connected
 * input, and DecideBufferSize asks for samples large enough for the coded data. StartStreaming
 * then opens the encoder, Transform feeds it, EndOfStream drains it, and StopStreaming closes it.
 * The encoder handle m_lame is the shared state: Transform refuses to work without it, and
 * EndOfStream then only passes the end on.
 */
#include "dshow/filters/mp3compressor.h"

#include "dshow/filters/filterclass.h"

#include <lame/lame.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "com/devenum.h"
#include "dshow/formats.h"
#include "dshow/transform.h"
#include "velisk/platform_log.h"

namespace {

// {6F3A1E52-2C1B-4F7A-9D41-5B0E7C3A9D02}: the stand-in's own class.
DEFINE_GUID(CLSID_OrvantisMp3Compressor, 0x6F3A1E52, 0x2C1B, 0x4F7A, 0x9D, 0x41, 0x5B, 0x0E, 0x7C, 0x3A, 0x9D,
            0x02);

constexpr int kKbps = 128;
// 262,144 bytes. By the bound that Transform checks, a sample of this size takes up to 203,955 PCM
// frames in one call, over four seconds even at 48,000 Hz.
constexpr LONG kOutBytes = 1 << 18;

// Returns a view into mt's own format block, valid only while mt keeps it. The length is checked
// before the cast, so that callers can read every WAVEFORMATEX field; nullptr means another kind
// of format or a block that is too short.
const WAVEFORMATEX* WaveFormat(const CMediaType* mt) {
    if (*mt->Type() != MEDIATYPE_Audio || *mt->FormatType() != FORMAT_WaveFormatEx ||
        mt->FormatLength() < sizeof(WAVEFORMATEX))
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(mt->Format());
}

class Mp3Compressor : public CTransformFilter {
  public:
    Mp3Compressor(LPUNKNOWN outer, HRESULT*)
        : CTransformFilter(L"MPEG Layer-3", outer, CLSID_OrvantisMp3Compressor) {}
    ~Mp3Compressor() override { Close(); }

    HRESULT CheckInputType(const CMediaType* mtIn) override {
        const WAVEFORMATEX* wfx = WaveFormat(mtIn);
        if (!wfx || *mtIn->Subtype() != MEDIASUBTYPE_PCM || wfx->wFormatTag != WAVE_FORMAT_PCM ||
            wfx->wBitsPerSample != 16 || wfx->nChannels < 1 || wfx->nChannels > 2 ||
            (wfx->nSamplesPerSec != 32000 && wfx->nSamplesPerSec != 44100 && wfx->nSamplesPerSec != 48000))
            return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }
    // Rate and channel count must be equal on both sides, because StartStreaming sets LAME up with
    // the input's values alone and nothing here resamples or mixes.
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override {
        HRESULT hr = CheckInputType(mtIn);
        if (FAILED(hr)) return hr;
        const WAVEFORMATEX* out = WaveFormat(mtOut);
        if (!out || out->wFormatTag != WAVE_FORMAT_MPEGLAYER3) return VFW_E_TYPE_NOT_ACCEPTED;
        const WAVEFORMATEX* in = WaveFormat(mtIn);
        return out->nSamplesPerSec == in->nSamplesPerSec && out->nChannels == in->nChannels
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Offers a single type, at position 0. It is built from the input's current type, so without a
    // wave format there the answer is E_UNEXPECTED.
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override {
        if (iPosition < 0) return E_INVALIDARG;
        if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
        const WAVEFORMATEX* in = WaveFormat(&m_pInput->CurrentMediaType());
        if (!in) return E_UNEXPECTED;
        pmt->InitMediaType();
        pmt->SetType(&MEDIATYPE_Audio);
        pmt->SetSubtype(&MEDIASUBTYPE_MP3);
        pmt->SetFormatType(&FORMAT_WaveFormatEx);
        pmt->SetVariableSize();
        auto* mp3 =
            reinterpret_cast<MPEGLAYER3WAVEFORMAT*>(pmt->AllocFormatBuffer(sizeof(MPEGLAYER3WAVEFORMAT)));
        if (!mp3) return E_OUTOFMEMORY;
        // Clears the fields that are not set below, among them wBitsPerSample, which has no
        // meaning for MP3, and nCodecDelay.
        std::memset(mp3, 0, sizeof(*mp3));
        mp3->wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
        mp3->wfx.nChannels = in->nChannels;
        mp3->wfx.nSamplesPerSec = in->nSamplesPerSec;
        // 128 * 1000 / 8 = 16,000 bytes per second.
        mp3->wfx.nAvgBytesPerSec = kKbps * 1000 / 8;
        mp3->wfx.nBlockAlign = 1;
        mp3->wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
        mp3->wID = MPEGLAYER3_ID_MPEG;
        mp3->fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
        // Bytes in one unpadded frame of 1,152 samples, the fraction cut off: 144 * 128,000 /
        // 44,100 gives 417, 48,000 Hz gives 384 and 32,000 Hz gives 576. At 44,100 Hz some frames
        // carry one padding byte more, which the ISO padding flag announces.
        mp3->nBlockSize = WORD(144 * kKbps * 1000 / in->nSamplesPerSec);
        mp3->nFramesPerBlock = 1;
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* req) override {
        req->cBuffers = req->cBuffers > 0 ? req->cBuffers : 4;
        req->cbBuffer = kOutBytes;
        return RequestBuffers(pAlloc, req);
    }

    // Opens a new encoder for each run, so no audio held back in an earlier run can leak into this
    // one. All settings have to be made before lame_init_params, which checks them and derives the
    // encoder's tables.
    HRESULT StartStreaming() override {
        Close();
        const WAVEFORMATEX* in = WaveFormat(&m_pInput->CurrentMediaType());
        m_channels = in->nChannels;
        m_lame = lame_init();
        if (!m_lame) return E_OUTOFMEMORY;
        lame_set_in_samplerate(m_lame, int(in->nSamplesPerSec));
        // Set explicitly because LAME may otherwise choose a lower output rate for the bit rate,
        // and the stream would no longer match the type that GetMediaType announced.
        lame_set_out_samplerate(m_lame, int(in->nSamplesPerSec));
        lame_set_num_channels(m_lame, m_channels);
        lame_set_mode(m_lame, m_channels == 1 ? MONO : JOINT_STEREO);
        lame_set_brate(m_lame, kKbps);
        lame_set_VBR(m_lame, vbr_off);
        // With the tag on, LAME would start the stream with an information frame that is meant to
        // be rewritten once the length is known; samples already delivered can't be rewritten.
        lame_set_bWriteVbrTag(m_lame, 0);
        lame_set_errorf(m_lame, nullptr);
        if (int err = lame_init_params(m_lame); err < 0) {
            Platform_Log(2,
                         "MPEG Layer-3: LAME refuses " + std::to_string(in->nSamplesPerSec) + " Hz, " +
                             std::to_string(m_channels) + " channels: error " + std::to_string(err),
                         "platform/dshow/filters/mp3compressor.cpp", __LINE__);
            return E_FAIL;
        }
        return S_OK;
    }
    HRESULT StopStreaming() override {
        Close();
        return S_OK;
    }

    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override {
        if (!m_lame) return E_UNEXPECTED;
        BYTE* src = nullptr;
        BYTE* dst = nullptr;
        pIn->GetPointer(&src);
        pOut->GetPointer(&dst);
        // A PCM frame is one 16-bit value per channel: 4,608 bytes of stereo are 1,152 frames, the
        // same bytes in mono 2,304. Bytes beyond the last whole frame are not coded.
        int frames = pIn->GetActualDataLength() / (2 * m_channels);
        // LAME's worst case for n samples is 1.25 n + 7,200 bytes.
        if (frames * 5 / 4 + 7200 > pOut->GetSize()) return E_INVALIDARG;
        // LAME reads shorts while the sample hands out bytes, so the data goes through a buffer of
        // the right type. The vector keeps its capacity from call to call.
        m_pcm.resize(size_t(frames) * m_channels);
        std::memcpy(m_pcm.data(), src, m_pcm.size() * 2);
        // The interleaved call expects left and right pairs, so mono takes the other one, where
        // the right channel is not read and may be null.
        int n = m_channels == 2
                    ? lame_encode_buffer_interleaved(m_lame, m_pcm.data(), frames, dst, pOut->GetSize())
                    : lame_encode_buffer(m_lame, m_pcm.data(), nullptr, frames, dst, pOut->GetSize());
        if (n < 0) {
            Platform_Log(2,
                         "MPEG Layer-3: LAME fails to code " + std::to_string(frames) + " frames: error " +
                             std::to_string(n),
                         "platform/dshow/filters/mp3compressor.cpp", __LINE__);
            return E_FAIL;
        }
        // LAME collects input until it can complete a frame, so a short sample may yield no bytes
        // yet. S_FALSE tells the transform base that there is nothing to deliver; it is no error.
        if (n == 0) return S_FALSE;
        pOut->SetActualDataLength(n);
        pOut->SetSyncPoint(TRUE);
        return S_OK;
    }

    // The frames LAME still holds go downstream before the end of the stream.
    HRESULT EndOfStream() override {
        // Needs the encoder still open, so this has to run before StopStreaming. The base call at
        // the end is made in every case, so the end of stream travels on even if there is nothing
        // to flush or no buffer to be had.
        if (m_lame && m_pOutput && m_pOutput->IsConnected()) {
            IMediaSample* out = nullptr;
            if (SUCCEEDED(m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0))) {
                BYTE* dst = nullptr;
                out->GetPointer(&dst);
                int n = lame_encode_flush(m_lame, dst, out->GetSize());
                if (n > 0) {
                    out->SetActualDataLength(n);
                    out->SetSyncPoint(TRUE);
                    m_pOutput->Deliver(out);
                }
                // Gives back the reference from GetDeliveryBuffer, whether or not the sample was
                // delivered.
                out->Release();
            }
        }
        return CTransformFilter::EndOfStream();
    }

  private:
    // May be called repeatedly: the handle is reset, so the destructor after StopStreaming doesn't
    // close it twice.
    void Close() {
        if (m_lame) lame_close(m_lame);
        m_lame = nullptr;
    }
    lame_global_flags* m_lame = nullptr;
    int m_channels = 2;
    std::vector<short> m_pcm;
};

// The initializer runs at program start for its side effects: it makes the class creatable by its
// CLSID and lists it among the audio compressors.
[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_OrvantisMp3Compressor, &CreateMp3Compressor);
    Platform_RegisterDevice(CLSID_AudioCompressorCategory, L"MPEG Layer-3", CLSID_OrvantisMp3Compressor,
                            MERIT_DO_NOT_USE);
    return true;
}();

} // namespace

HRESULT CreateMp3Compressor(LPUNKNOWN outer, REFIID riid, void** ppv) {
    return CreateFilterClass<Mp3Compressor>(outer, riid, ppv);
}
