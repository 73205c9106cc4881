/*
 * Turns a video input and an optional sound input into timed DirectShow samples, each stream on
 * its own worker thread. The base class calls FillBuffer repeatedly; it reads the next piece
 * straight into the sample's buffer and stamps it from a running count, so the times do not depend
 * on how long reading takes. The streams share the source object: both poll its request to end and
 * report read errors to it, and the video also publishes its progress there. The video's length is
 * worked out before the inputs are handed over and limits the sound.
 */
#include "HostSource.h"

#include <cstring>

namespace {
// {7B3D6C2A-55A1-4D0B-9E61-3A8C0F1D2E41}
DEFINE_GUID(CLSID_HostSource, 0x7B3D6C2A, 0x55A1, 0x4D0B, 0x9E, 0x61, 0x3A, 0x8C, 0x0F, 0x1D, 0x2E, 0x41);
constexpr size_t kAudioFramesPerSample = 4410; // a tenth of a second

// The start of frame n in 100-ns units at num/den frames per second. The product of a frame
// number, the 10^7 units of a second and a denominator of up to 2^31 - 1 does not fit in 64 bits.
REFERENCE_TIME FrameStart(long n, int num, int den) {
    // Computed from the frame number, not by adding up a rounded duration, so rounding does not
    // accumulate: at 30000/1001, frame 1 starts at 333666 and frame 2 at 667333.
    const __int128 t = __int128(10000000) * n * den / num;
    return t > INT64_MAX ? INT64_MAX : REFERENCE_TIME(t);
}
} // namespace

class HostVideoStream : public CSourceStream {
  public:
    // The rate is read through m_input, not the moved-from parameter; this works because m_input
    // is declared before m_fpsNum and m_fpsDen and so is initialised first.
    HostVideoStream(HRESULT* phr, HostSource* pParent, std::unique_ptr<VideoInput> input)
        : CSourceStream(L"Host video", phr, pParent, L"Video"), m_input(std::move(input)),
          m_fpsNum(m_input->RateNum()), m_fpsDen(m_input->RateDen()) {}

    HRESULT GetMediaType(CMediaType* pmt) override {
        auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(pmt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!vih) return E_OUTOFMEMORY;
        std::memset(vih, 0, sizeof *vih);
        vih->AvgTimePerFrame = REFERENCE_TIME(10000000LL * m_fpsDen / m_fpsNum);
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = m_input->Width();
        vih->bmiHeader.biHeight = m_input->Height();
        vih->bmiHeader.biPlanes = 1;
        // I420 takes 12 bits per pixel: 8 of luma plus two chroma planes at a quarter of the
        // resolution, 2 bits each.
        vih->bmiHeader.biBitCount = m_input->IsI420() ? 12 : 32;
        vih->bmiHeader.biCompression = m_input->IsI420() ? MAKEFOURCC('I', '4', '2', '0') : BI_RGB;
        vih->bmiHeader.biSizeImage = DWORD(m_input->FrameBytes());
        pmt->SetType(&MEDIATYPE_Video);
        pmt->SetSubtype(m_input->IsI420() ? &MEDIASUBTYPE_I420 : &MEDIASUBTYPE_RGB32);
        pmt->SetFormatType(&FORMAT_VideoInfo);
        pmt->SetSampleSize(ULONG(m_input->FrameBytes()));
        pmt->SetTemporalCompression(FALSE);
        return S_OK;
    }

    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override {
        pRequest->cBuffers = std::max<LONG>(pRequest->cBuffers, 2);
        pRequest->cbBuffer = std::max<LONG>(pRequest->cbBuffer, LONG(m_input->FrameBytes()));
        ALLOCATOR_PROPERTIES actual;
        HRESULT hr = pAlloc->SetProperties(pRequest, &actual);
        if (FAILED(hr)) return hr;
        return actual.cbBuffer < LONG(m_input->FrameBytes()) ? E_FAIL : S_OK;
    }

    HRESULT FillBuffer(IMediaSample* pSample) override {
        BYTE* data = nullptr;
        pSample->GetPointer(&data);
        // Checked before Read, which is given no buffer size and writes a whole frame.
        if (LONG(m_input->FrameBytes()) > pSample->GetSize()) return E_FAIL;
        HostSource* source = static_cast<HostSource*>(m_pFilter);
        std::string error;
        // A request to end skips the read, leaving error empty, and so takes the same S_FALSE path
        // as the end of the video.
        if (source->EndRequested() || !m_input->Read(m_frame, data, &error)) {
            source->m_videoEnded.store(true);
            if (error.empty()) return S_FALSE; // the end of the video, or a request to end
            source->SetError(error);
            return E_FAIL;
        }
        REFERENCE_TIME start = FrameStart(m_frame, m_fpsNum, m_fpsDen);
        // The stop is the next frame's start by the same formula, so frames meet without gap or
        // overlap.
        REFERENCE_TIME stop = FrameStart(m_frame + 1, m_fpsNum, m_fpsDen);
        pSample->SetTime(&start, &stop);
        pSample->SetActualDataLength(LONG(m_input->FrameBytes()));
        pSample->SetSyncPoint(TRUE);
        ++m_frame;
        source->m_framesDelivered.store(m_frame);
        return S_OK;
    }

  private:
    std::unique_ptr<VideoInput> m_input;
    int m_fpsNum, m_fpsDen;
    long m_frame = 0;
};

// The sound frames at 44,100 Hz that the video's frames last (rounded up): the export lasts as
// long as its video, so a longer sound is cut there.
static uint64_t SoundFramesOf(const VideoInput& video) {
    // Without a known length or rate the sound is not cut.
    if (video.FrameCount() <= 0 || video.RateNum() <= 0) return UINT64_MAX;
    const unsigned __int128 units =
        uint64_t(FrameStart(video.FrameCount(), video.RateNum(), video.RateDen()));
    // Adding 9999999 rounds up: one frame at 30 per second is 333333 units, or 1469.999 sound
    // frames, giving 1470.
    return uint64_t((units * 44100 + 9999999) / 10000000);
}

class HostAudioStream : public CSourceStream {
  public:
    HostAudioStream(HRESULT* phr, HostSource* pParent, std::unique_ptr<AudioInput> input, uint64_t maxFrames)
        : CSourceStream(L"Host audio", phr, pParent, L"Audio"), m_input(std::move(input)), m_max(maxFrames) {}

    HRESULT GetMediaType(CMediaType* pmt) override {
        WAVEFORMATEX wfx{};
        wfx.wFormatTag = WAVE_FORMAT_PCM;
        wfx.nChannels = 2;
        wfx.nSamplesPerSec = 44100;
        wfx.wBitsPerSample = 16;
        wfx.nBlockAlign = 4;
        wfx.nAvgBytesPerSec = 44100 * 4;
        return CreateAudioMediaType(&wfx, pmt, TRUE);
    }

    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override {
        pRequest->cBuffers = std::max<LONG>(pRequest->cBuffers, 4);
        pRequest->cbBuffer = std::max<LONG>(pRequest->cbBuffer, LONG(kAudioFramesPerSample * 4));
        ALLOCATOR_PROPERTIES actual;
        HRESULT hr = pAlloc->SetProperties(pRequest, &actual);
        if (FAILED(hr)) return hr;
        return actual.cbBuffer < LONG(kAudioFramesPerSample * 4) ? E_FAIL : S_OK;
    }

    HRESULT FillBuffer(IMediaSample* pSample) override {
        BYTE* data = nullptr;
        pSample->GetPointer(&data);
        HostSource* source = static_cast<HostSource*>(m_pFilter);
        if (source->EndRequested() || m_done >= m_max) return S_FALSE;
        // The last sample is shortened to end at the limit: with m_max at 5000, the reads ask for
        // 4410 and then 590.
        const size_t want = size_t(std::min<uint64_t>(kAudioFramesPerSample, m_max - m_done));
        size_t n = m_input->Read(reinterpret_cast<int16_t*>(data), want);
        // Zero frames mean the end or a failure, told apart by the error text; a short read is
        // still sent, with its times and length taken from n.
        if (n == 0) {
            const std::string error = m_input->Error();
            if (error.empty()) return S_FALSE;
            source->SetError(error);
            return E_FAIL;
        }
        REFERENCE_TIME start = REFERENCE_TIME(m_done * 10000000ULL / 44100);
        m_done += n;
        REFERENCE_TIME stop = REFERENCE_TIME(m_done * 10000000ULL / 44100);
        pSample->SetTime(&start, &stop);
        pSample->SetActualDataLength(LONG(n * 4));
        pSample->SetSyncPoint(TRUE);
        return S_OK;
    }

  private:
    std::unique_ptr<AudioInput> m_input;
    uint64_t m_max;
    uint64_t m_done = 0;
};

HostSource::HostSource(std::unique_ptr<VideoInput> video, std::unique_ptr<AudioInput> audio, HRESULT* phr)
    : CSource(L"Orvantis host source", nullptr, CLSID_HostSource) {
    // Must come before the next line, which moves video away.
    const uint64_t soundFrames = SoundFramesOf(*video);
    m_pVideo = new HostVideoStream(phr, this, std::move(video));
    if (audio) m_pAudio = new HostAudioStream(phr, this, std::move(audio), soundFrames);
}

HostSource::~HostSource() = default; // CSource deletes its pins

IPin* HostSource::VideoPin() {
    return m_pVideo;
}
IPin* HostSource::AudioPin() {
    return m_pAudio;
}

std::string HostSource::Error() const {
    std::lock_guard<std::mutex> g(m_errorLock);
    return m_error;
}

// Called from both streaming threads. Later errors are dropped, so the first one is what Error
// reports.
void HostSource::SetError(const std::string& e) {
    std::lock_guard<std::mutex> g(m_errorLock);
    if (m_error.empty()) m_error = e;
}
