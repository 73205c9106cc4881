/*
 * A DirectShow push source of encoded test material: one pin sends H.263 frames of a moving
 * pattern, the other MP3 records of a stereo tone. Create builds the filter and its pins, and
 * normally each pin's own thread calls FillBuffer until it returns S_FALSE. With oneThread the
 * video pin's thread sends the sound as well, by way of the function that Create stores in the
 * source. Both streams take their length from the configured frame count and rate.
 */
#include "support/flash_test_source.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "AudioEncoder/Mp3RecordEncoder.h"
#include "VideoEncoder/FlvH263MediaType.h"
#include "VideoEncoder/h263_coder.h"
#include "support/moving_pattern.h"
#include "support/tone.h"

namespace {
// {3D6F5E60-2A1B-4C8E-9B1F-6A7D2E4C5B12}
DEFINE_GUID(CLSID_FlashTestSource, 0x3D6F5E60, 0x2A1B, 0x4C8E, 0x9B, 0x1F, 0x6A, 0x7D, 0x2E, 0x4C, 0x5B,
            0x12);

constexpr LONG kAudioBuffer = 124000; // as the audio encoder asks

// The type has no format block, so a downstream filter must learn picture size or sample rate from
// the data itself.
HRESULT streamType(CMediaType* pmt, const GUID& subtype) {
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Stream);
    pmt->SetSubtype(&subtype);
    pmt->SetFormatType(&FORMAT_None);
    return S_OK;
}

// With a single buffer, a pin cannot fill the next sample until the last one has been released
// downstream. An allocator may succeed and yet grant less than was asked, so the actual size is
// checked too.
HRESULT oneBuffer(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest, LONG size) {
    ALLOCATOR_PROPERTIES want = *pRequest, actual = {};
    want.cBuffers = 1;
    want.cbBuffer = size;
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < size ? E_FAIL : S_OK;
}

// In units of 100 ns. Multiplying before dividing keeps rounding from adding up: at 30 fps frame 1
// starts at 333333 and frame 3 at exactly 1000000. fps must not be zero.
REFERENCE_TIME frameTime(int k, int fps) {
    return REFERENCE_TIME(k) * 10000000 / fps;
}

class VideoStream : public CSourceStream {
  public:
    VideoStream(HRESULT* phr, FlashTestSource* source)
        : CSourceStream(L"FlashVideo", phr, source, L"Video"), m_source(source),
          m_coder(source->Config().width, source->Config().height, source->Config().quality,
                  source->Config().keyframe) {}

  protected:
    HRESULT GetMediaType(CMediaType* pmt) override { return streamType(pmt, MEDIASUBTYPE_FlvH263); }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override {
        // Four bytes for each pixel of the coder's padded picture. FillBuffer still compares each
        // encoded frame with the sample's size before copying.
        return oneBuffer(pAlloc, pRequest, LONG(m_coder.linex() * m_coder.paddedHeight() * 4));
    }
    HRESULT FillBuffer(IMediaSample* pSample) override {
        const FlashSourceConfig& c = m_source->Config();
        // S_FALSE tells the base class loop to send the end of stream and finish.
        if (m_next >= c.frames) return S_FALSE;
        // Comes between frame 0 and frame 1 and returns when the sound is through, so downstream
        // sees one frame, the sound, then the remaining frames. It takes at least two frames to
        // get here.
        if (m_next == 1 && c.oneThread) m_source->DeliverSound();
        std::vector<uint8_t> frame = FlashTestSource::Frame(c, m_next);
        bool key = m_coder.Encode(frame.data(), frame.size());
        BYTE* data = nullptr;
        pSample->GetPointer(&data);
        if (LONG(m_coder.size()) > pSample->GetSize()) return E_FAIL;
        std::memcpy(data, m_coder.data(), m_coder.size());
        pSample->SetActualDataLength(LONG(m_coder.size()));
        pSample->SetSyncPoint(key);
        REFERENCE_TIME start = frameTime(m_next, c.fps), stop = frameTime(m_next + 1, c.fps);
        pSample->SetTime(&start, &stop);
        ++m_next;
        return S_OK;
    }

  private:
    FlashTestSource* m_source;
    H263Coder m_coder;
    int m_next = 0;
};

class AudioStream : public CSourceStream {
  public:
    // The sound lasts as long as the picture, counted in PCM frames at 44100 Hz: 50 video frames
    // at 25 fps give 88200.
    AudioStream(HRESULT* phr, FlashTestSource* source)
        : CSourceStream(L"FlashAudio", phr, source, L"Audio"), m_source(source), m_encoder(0, 5),
          m_totalFrames(size_t(source->Config().frames) * 44100 / size_t(source->Config().fps)) {}

    // With oneThread, on the video pin's thread: every sample, then the end of stream. The video
    // pin may be active before this one: its samples wait for this pin's allocator.
    void DeliverAll() {
        {
            std::unique_lock<std::mutex> g(m_lock);
            // The predicate serves both orders of activation: the wait returns at once if Active
            // has already run, and otherwise holds off GetDeliveryBuffer, which fails on an
            // allocator not yet committed.
            m_changed.wait(g, [this] { return m_active; });
        }
        for (;;) {
            IMediaSample* sample = nullptr;
            // Stopping the graph decommits the allocator, which makes this call fail; the stream
            // is then left without an end-of-stream notice.
            if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) return;
            const HRESULT hr = FillBuffer(sample);
            const HRESULT delivered = hr == S_OK ? Deliver(sample) : S_FALSE;
            // Deliver does not take over this reference. Unless it is dropped, the only buffer
            // stays in use and the next GetDeliveryBuffer blocks.
            sample->Release();
            if (hr != S_OK || delivered != S_OK) break;
        }
        DeliverEndOfStream();
    }

    HRESULT Active() override {
        const HRESULT hr = CSourceStream::Active();
        // The flag changes under the waiter's lock, so the wake-up cannot fall between its test of
        // the flag and its sleep.
        std::lock_guard<std::mutex> g(m_lock);
        m_active = SUCCEEDED(hr);
        m_changed.notify_all();
        return hr;
    }

  protected:
    HRESULT GetMediaType(CMediaType* pmt) override { return streamType(pmt, MEDIASUBTYPE_MPEG1Packet); }
    // With oneThread this pin's own thread delivers nothing.
    HRESULT DoBufferProcessingLoop() override {
        // The base class loop also sends the end of stream, so skipping it leaves that to
        // DeliverAll and it is not sent twice.
        return m_source->Config().oneThread ? S_OK : CSourceStream::DoBufferProcessingLoop();
    }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override {
        return oneBuffer(pAlloc, pRequest, kAudioBuffer);
    }
    HRESULT FillBuffer(IMediaSample* pSample) override {
        const FlashSourceConfig& c = m_source->Config();
        BYTE* data = nullptr;
        pSample->GetPointer(&data);
        // Finished records go out first. Only when there are none does the loop feed more PCM,
        // then flush the encoder once, and it reports the end when the flushed encoder is empty
        // too. A chunk too small to yield a record just costs another round.
        for (;;) {
            size_t n = m_encoder.ReadRecords(data, size_t(pSample->GetSize()));
            if (n > 0) {
                pSample->SetActualDataLength(LONG(n));
                return S_OK;
            }
            if (m_fed < m_totalFrames) {
                // The last chunk is cut to what remains: of 88200 frames fed 4000 at a time, the
                // 23rd chunk has 200.
                size_t frames = std::min(size_t(c.pcmFramesPerSample), m_totalFrames - m_fed);
                std::vector<uint8_t> pcm = StereoTonePcm(frames, c.toneHz, c.toneAmplitude, m_fed);
                m_encoder.AddPcm(pcm.data(), pcm.size());
                m_fed += frames;
            } else if (!m_finished) {
                m_encoder.Finish();
                m_finished = true;
            } else {
                return S_FALSE;
            }
        }
    }

  private:
    FlashTestSource* m_source;
    Mp3RecordEncoder m_encoder;
    size_t m_totalFrames;
    size_t m_fed = 0;
    bool m_finished = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_active = false;
};
} // namespace

FlashTestSource::FlashTestSource(const FlashSourceConfig& config)
    : CSource(L"FlashTestSource", nullptr, CLSID_FlashTestSource), m_config(config) {}

FlashTestSource* FlashTestSource::Create(const FlashSourceConfig& config, IBaseFilter** ppFilter) {
    auto* source = new FlashTestSource(config);
    HRESULT hr = S_OK;
    // The pointer is not lost: the CSourceStream constructor adds the pin to the source, which
    // deletes its pins when it is destroyed. Creating video first makes it the first pin.
    new VideoStream(&hr, source);
    if (config.audio) {
        auto* audio = new AudioStream(&hr, source);
        // The bare pointer is good for as long as the source, which owns the pin.
        if (config.oneThread) source->m_deliverSound = [audio] { audio->DeliverAll(); };
    }
    // The query adds the one reference, held through *ppFilter. The returned pointer carries none
    // and is valid only while the filter is kept alive.
    source->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(ppFilter));
    return source;
}

// FillBuffer takes its pictures from here, so the same config and k ask for the picture that was
// given to the encoder.
std::vector<uint8_t> FlashTestSource::Frame(const FlashSourceConfig& config, int k) {
    return movingPattern(config.width, config.height, k);
}
