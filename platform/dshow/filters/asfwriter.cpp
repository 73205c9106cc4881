#include "dshow/filters/asfwriter.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "com/combase.h"
#include "com/comptr.h"
#include "dshow/basefilter.h"
#include "dshow/basepin.h"
#include "dshow/filters/asfencoder.h"
#include "dshow/filters/asfpacer.h"
#include "dshow/filters/asfstreamformats.h"
#include "dshow/filters/filterclass.h"
#include "dshow/formats.h"
#include "dshow/mediatype.h"
#include "dshow/uuids.h"
#include "mfc/cstring.h"
#include "win32/files.h"
#include "wmf/wmprofiledata.h"
#include "wmf/wmsdk.h"

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;

class AsfWriter;

class AsfWriterInput : public CBaseInputPin {
  public:
    AsfWriterInput(AsfWriter* writer, CCritSec* lock, HRESULT* phr, const std::wstring& name, int index,
                   const WmStreamDescription& stream);

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;

    const int index;
    const WmStreamDescription stream;
    // For the current run, under the writer's run lock.
    int encoderStream = -1;
    bool ended = false;
    bool placed = false;
    int64_t next = 0; // video: where the stream's next picture starts
    int64_t frameDuration = 0;
    // Sound: taken frames wait here until the video has passed them.
    int sampleRate = 1, blockAlign = 1;
    int64_t base = 0;     // the stream's start
    int64_t accepted = 0; // frames taken
    int64_t flushed = 0;  // frames handed to the encoder
    std::vector<uint8_t> pending;
    int64_t TimeOf(int64_t frames) const { return base + frames * kUnitsPerSecond / sampleRate; }

  private:
    AsfWriter* m_writer;
};

class AsfWriter : public CBaseFilter, public IFileSinkFilter, public IConfigAsfWriter {
  public:
    AsfWriter(LPUNKNOWN outer, HRESULT* phr)
        : CBaseFilter(L"WM ASF Writer", outer, &m_lock, CLSID_WMAsfWriter, phr) {}
    ~AsfWriter() override { Complete(); }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
        if (riid == IID_IConfigAsfWriter) return GetInterface(static_cast<IConfigAsfWriter*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }

    int GetPinCount() override {
        CAutoLock lock(&m_lock);
        return int(m_inputs.size());
    }
    CBasePin* GetPin(int n) override {
        CAutoLock lock(&m_lock);
        return n >= 0 && n < int(m_inputs.size()) ? m_inputs[size_t(n)].get() : nullptr;
    }

    // IFileSinkFilter
    HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        if (!*pszFileName) return E_INVALIDARG;
        CAutoLock lock(&m_lock);
        m_fileName = pszFileName;
        return S_OK;
    }
    HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override {
        if (!ppszFileName) return E_POINTER;
        CAutoLock lock(&m_lock);
        *ppszFileName = nullptr;
        if (m_fileName.empty()) return E_FAIL;
        size_t bytes = (m_fileName.size() + 1) * sizeof(wchar_t);
        *ppszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!*ppszFileName) return E_OUTOFMEMORY;
        std::wmemcpy(*ppszFileName, m_fileName.c_str(), m_fileName.size() + 1);
        if (pmt) *pmt = {};
        return S_OK;
    }

    // IConfigAsfWriter
    HRESULT ConfigureFilterUsingProfileId(DWORD) override { return E_NOTIMPL; }
    HRESULT GetCurrentProfileId(DWORD* p) override {
        if (!p) return E_POINTER;
        *p = 0;
        return E_NOTIMPL;
    }
    HRESULT ConfigureFilterUsingProfileGuid(REFGUID) override { return E_NOTIMPL; }
    HRESULT GetCurrentProfileGuid(GUID* p) override {
        if (!p) return E_POINTER;
        *p = GUID_NULL;
        return E_NOTIMPL;
    }
    HRESULT ConfigureFilterUsingProfile(IWMProfile* pProfile) override {
        if (!pProfile) return E_POINTER;
        CComQIPtr<IWMProfileDescription> description(pProfile);
        if (!description) return E_INVALIDARG;
        CAutoLock lock(&m_lock);
        if (!IsStopped()) return VFW_E_NOT_STOPPED;
        for (auto& in : m_inputs)
            if (in->IsConnected()) return VFW_E_ALREADY_CONNECTED;
        const WmProfileDescription& profile = description->Description();
        HRESULT hr = CheckStreams(profile);
        if (FAILED(hr)) return hr;
        std::vector<std::unique_ptr<AsfWriterInput>> inputs;
        int audio = 0, video = 0;
        for (const WmStreamDescription& s : profile.streams) {
            wchar_t name[32];
            std::swprintf(name, 32, s.video ? L"Video Input %02d" : L"Audio Input %02d",
                          s.video ? ++video : ++audio);
            hr = S_OK;
            inputs.push_back(
                std::make_unique<AsfWriterInput>(this, &m_lock, &hr, name, int(inputs.size()), s));
            if (FAILED(hr)) return hr;
        }
        m_inputs.swap(inputs);
        m_profile = pProfile;
        IncrementPinVersion();
        return S_OK;
    }
    HRESULT GetCurrentProfile(IWMProfile** pp) override {
        if (!pp) return E_POINTER;
        CAutoLock lock(&m_lock);
        *pp = nullptr;
        if (!m_profile) return E_FAIL;
        *pp = m_profile;
        (*pp)->AddRef();
        return S_OK;
    }
    HRESULT SetIndexMode(BOOL) override { return S_OK; }
    HRESULT GetIndexMode(BOOL* p) override {
        if (!p) return E_POINTER;
        *p = TRUE;
        return S_OK;
    }

    // The file is created as the graph leaves the stopped state.
    HRESULT Pause() override {
        CAutoLock lock(&m_lock);
        if (m_State == State_Stopped) {
            HRESULT hr = Open();
            if (FAILED(hr)) return hr;
        }
        return CBaseFilter::Pause();
    }
    // A stop before the end still completes what was written.
    HRESULT Stop() override {
        m_pacer.Cancel();
        HRESULT hr = CBaseFilter::Stop();
        Complete();
        return hr;
    }

    HRESULT WriteSample(AsfWriterInput* in, IMediaSample* sample) {
        BYTE* data = nullptr;
        if (FAILED(sample->GetPointer(&data)) || !data) return E_POINTER;
        const LONG length = sample->GetActualDataLength();
        if (length <= 0) return S_OK;
        REFERENCE_TIME start = 0, stop = 0;
        const HRESULT timed = sample->GetTime(&start, &stop);
        int64_t pieceStart, pieceStop;
        {
            std::lock_guard<std::mutex> g(m_runLock);
            if (!m_encoder || in->encoderStream < 0) return VFW_E_WRONG_STATE;
            if (in->stream.video) {
                pieceStart = SUCCEEDED(timed) ? start : in->next;
                pieceStop = timed == S_OK && stop > start ? stop : pieceStart + in->frameDuration;
            } else {
                // Sound runs on without gaps from where its first sample placed it.
                if (!in->placed) in->base = SUCCEEDED(timed) ? std::max<int64_t>(0, start) : 0;
                in->placed = true;
                pieceStart = in->TimeOf(in->accepted);
                pieceStop = in->TimeOf(in->accepted + length / in->blockAlign);
            }
        }
        // Outside every lock: the other stream must be able to catch up meanwhile.
        if (!m_pacer.WaitTurn(in->index, pieceStart, pieceStop)) return VFW_E_WRONG_STATE;
        bool ok = true;
        {
            std::lock_guard<std::mutex> g(m_runLock);
            if (!m_encoder || in->encoderStream < 0) return VFW_E_WRONG_STATE;
            if (in->stream.video) {
                ok = m_encoder->WriteVideo(in->encoderStream, data, size_t(length), pieceStart);
                in->next = pieceStop;
            } else {
                in->pending.insert(in->pending.end(), data,
                                   data + (length / in->blockAlign) * in->blockAlign);
                in->accepted += length / in->blockAlign;
            }
        }
        m_pacer.Advance(in->index, pieceStop);
        {
            std::lock_guard<std::mutex> g(m_runLock);
            if (m_encoder) ok = FlushSound(false) && ok;
        }
        if (!ok) {
            Abort(E_FAIL);
            return E_FAIL;
        }
        return S_OK;
    }

    HRESULT InputEnded(AsfWriterInput* in) {
        {
            std::lock_guard<std::mutex> g(m_runLock);
            if (!m_encoder || in->ended) return S_OK;
            in->ended = true;
        }
        m_pacer.End(in->index);
        bool all = true, ok = true;
        {
            std::lock_guard<std::mutex> g(m_runLock);
            if (!m_encoder) return S_OK;
            for (auto& other : m_inputs)
                if (other->encoderStream >= 0 && !other->ended) all = false;
            ok = FlushSound(all);
        }
        if (!ok) {
            Abort(E_FAIL);
            return S_OK;
        }
        if (!all) return S_OK;
        if (Complete())
            NotifyEvent(EC_COMPLETE, S_OK, 0);
        else
            Abort(E_FAIL);
        return S_OK;
    }

  private:
    friend class AsfWriterInput;

    // Under the filter lock, with the graph stopped.
    HRESULT Open() {
        if (m_inputs.empty()) return VFW_E_NOT_CONNECTED;
        if (m_fileName.empty()) return E_FAIL;
        auto encoder = std::make_unique<AsfFileEncoder>();
        std::vector<bool> isVideo;
        bool any = false;
        for (auto& in : m_inputs) {
            in->encoderStream = -1;
            in->ended = !in->IsConnected();
            in->placed = false;
            in->next = in->base = in->accepted = in->flushed = 0;
            in->pending.clear();
            isVideo.push_back(in->stream.video);
            if (!in->IsConnected()) continue;
            const CMediaType& mt = in->CurrentMediaType();
            if (in->stream.video) {
                PictureFormat picture;
                if (!PictureFormatOf(mt, &picture)) return VFW_E_TYPE_NOT_ACCEPTED;
                const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format());
                in->frameDuration = vih->AvgTimePerFrame > 0         ? vih->AvgTimePerFrame
                                    : in->stream.avgTimePerFrame > 0 ? in->stream.avgTimePerFrame
                                                                     : kUnitsPerSecond / 25;
                in->encoderStream =
                    encoder->AddVideo(VideoSettingsOf(in->stream, in->frameDuration), picture);
            } else {
                PcmFormat pcm;
                if (!PcmFormatOf(mt, &pcm)) return VFW_E_TYPE_NOT_ACCEPTED;
                in->sampleRate = pcm.sampleRate;
                in->blockAlign = pcm.channels * pcm.bitsPerSample / 8;
                in->encoderStream = encoder->AddAudio(AudioSettingsOf(in->stream), pcm);
            }
            any = true;
        }
        if (!any) return VFW_E_NOT_CONNECTED;
        std::string error;
        if (!encoder->Open(CStringW(m_fileName.c_str()).ToUtf8(), &error))
            return encoder->OpenErrno() ? HresultFromErrno(encoder->OpenErrno()) : E_FAIL;
        std::lock_guard<std::mutex> g(m_runLock);
        m_encoder = std::move(encoder);
        m_aborted = false;
        m_pacer.Reset(isVideo);
        for (auto& in : m_inputs) // unconnected streams hold nobody back
            if (in->ended) m_pacer.End(in->index);
        return S_OK;
    }

    // Hands the encoder the sound the video has passed; with `last`, the rest of what the
    // video covers, and the sound beyond the end of the video is dropped. Under the run lock.
    bool FlushSound(bool last) {
        const int64_t limit = m_pacer.SoundLimit();
        bool ok = true;
        for (auto& in : m_inputs) {
            if (in->stream.video || in->encoderStream < 0) continue;
            int64_t target = in->accepted;
            if (limit != INT64_MAX && limit < in->TimeOf(in->accepted))
                target = std::clamp<int64_t>((limit - in->base) * in->sampleRate / kUnitsPerSecond,
                                             in->flushed, in->accepted);
            const size_t bytes = size_t(target - in->flushed) * size_t(in->blockAlign);
            if (bytes) {
                ok = m_encoder->WriteAudio(in->encoderStream, in->pending.data(), bytes, in->base) && ok;
                in->pending.erase(in->pending.begin(), in->pending.begin() + std::ptrdiff_t(bytes));
                in->flushed = target;
            }
            const bool videoOver = limit != INT64_MAX && m_pacer.SoundLimitIsFinal();
            if (last || videoOver) {
                in->pending.clear();
                in->flushed = in->accepted;
            }
        }
        return ok;
    }

    // Completes and closes the file of the run; false when it could not be completed.
    bool Complete() {
        std::unique_ptr<AsfFileEncoder> encoder;
        {
            std::lock_guard<std::mutex> g(m_runLock);
            if (m_encoder) FlushSound(true);
            encoder.swap(m_encoder);
        }
        if (!encoder) return true;
        return encoder->Finish(nullptr);
    }

    // One EC_ERRORABORT a run.
    void Abort(HRESULT hr) {
        bool expected = false;
        if (m_aborted.compare_exchange_strong(expected, true)) NotifyEvent(EC_ERRORABORT, hr, 0);
    }

    CCritSec m_lock;
    std::vector<std::unique_ptr<AsfWriterInput>> m_inputs;
    std::wstring m_fileName;
    CComPtr<IWMProfile> m_profile;
    std::mutex m_runLock; // the encoder and the inputs' run state, between the streaming threads
    std::unique_ptr<AsfFileEncoder> m_encoder;
    StreamPacer m_pacer;
    std::atomic<bool> m_aborted{false};
};

AsfWriterInput::AsfWriterInput(AsfWriter* writer, CCritSec* lock, HRESULT* phr, const std::wstring& name,
                               int index, const WmStreamDescription& stream)
    : CBaseInputPin(name.c_str(), writer, lock, phr, name.c_str()), index(index), stream(stream),
      m_writer(writer) {}

HRESULT AsfWriterInput::CheckMediaType(const CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    if (stream.video) {
        PictureFormat p;
        return PictureFormatOf(*pmt, &p) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    PcmFormat p;
    return PcmFormatOf(*pmt, &p) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// What the stream would take best: RGB32 of the profile's size, or 16-bit PCM of its rate.
HRESULT AsfWriterInput::GetMediaType(int iPosition, CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    pmt->InitMediaType();
    if (stream.video) {
        auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(pmt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!vih) return E_OUTOFMEMORY;
        *vih = {};
        vih->AvgTimePerFrame = stream.avgTimePerFrame;
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = stream.width;
        vih->bmiHeader.biHeight = stream.height < 0 ? -stream.height : stream.height;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = 32;
        vih->bmiHeader.biCompression = BI_RGB;
        vih->bmiHeader.biSizeImage = DWORD(vih->bmiHeader.biWidth) * DWORD(vih->bmiHeader.biHeight) * 4;
        pmt->SetType(&MEDIATYPE_Video);
        pmt->SetSubtype(&MEDIASUBTYPE_RGB32);
        pmt->SetFormatType(&FORMAT_VideoInfo);
        pmt->SetSampleSize(vih->bmiHeader.biSizeImage);
        pmt->SetTemporalCompression(FALSE);
        return S_OK;
    }
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = stream.channels;
    wfx.nSamplesPerSec = stream.samplesPerSec;
    wfx.wBitsPerSample = 16;
    wfx.nBlockAlign = WORD(wfx.nChannels * 2);
    wfx.nAvgBytesPerSec = wfx.nSamplesPerSec * wfx.nBlockAlign;
    return CreateAudioMediaType(&wfx, pmt, TRUE);
}

HRESULT AsfWriterInput::Receive(IMediaSample* pSample) {
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK) return hr;
    return m_writer->WriteSample(this, pSample);
}

HRESULT AsfWriterInput::EndOfStream() {
    if (FAILED(CheckStreaming())) return S_OK;
    return m_writer->InputEnded(this);
}

[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_WMAsfWriter, &CreateAsfWriter);
    return true;
}();

} // namespace

HRESULT CreateAsfWriter(LPUNKNOWN outer, REFIID riid, void** ppv) {
    return CreateFilterClass<AsfWriter>(outer, riid, ppv);
}
