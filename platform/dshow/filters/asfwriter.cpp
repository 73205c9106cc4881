/*
 * Takes samples from the input pins, puts them in step and hands them to an AsfFileEncoder that
 * writes the file. A profile set while the filter is stopped creates one pin per stream; OpenRun
 * then builds the encoder from the connected pins and resets the pacer. Each sample waits for its
 * turn in the pacer without the run lock, and is then written or queued under it. Pictures go to
 * the encoder at once, while sound is held back until the video has passed it, so that it can be
 * cut where the video ends. FinishRun flushes what is left and completes the file.
 */
#include "dshow/filters/asfwriter.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "com/combase.h"
#include "com/comptr.h"
#include "dshow/filters/asfencoder.h"
#include "dshow/filters/asfpacer.h"
#include "dshow/filters/asfstreamformats.h"
#include "dshow/filters/filterclass.h"
#include "dshow/filters/libavsink.h"
#include "dshow/formats.h"
#include "dshow/mediatype.h"
#include "dshow/uuids.h"
#include "mfc/cstring.h"
#include "win32/files.h"
#include "wmf/wmprofiledata.h"
#include "wmf/wmsdk.h"

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
constexpr const char* kSource = "platform/dshow/filters/asfwriter.cpp";

// One pin with its stream's progress in the current run. The index is the pin's place in the
// profile and its number in the pacer; encoderStream is its number in the encoder, or -1 when the
// pin takes no part in the run. The two can differ, because unconnected pins are left out of the
// encoder but still counted by the pacer.
class AsfWriterInput : public LibavSinkInput {
  public:
    AsfWriterInput(LibavSink* writer, const std::wstring& name, int index, const WmStreamDescription& stream)
        : LibavSinkInput(writer, name), index(index), stream(stream) {}

    const int index;
    const WmStreamDescription stream;
    // For the current run, under the run lock.
    int encoderStream = -1;
    // Set by the first sound sample, whose start, raised to 0 if negative, becomes the base. Time
    // stamps of later sound samples are ignored.
    bool placed = false;
    int64_t next = 0; // video: where the stream's next picture starts
    int64_t frameDuration = 0;
    // Sound: taken frames wait here until the video has passed them.
    int sampleRate = 1, blockAlign = 1;
    int64_t base = 0;     // the stream's start
    int64_t accepted = 0; // frames taken
    int64_t flushed = 0;  // frames handed to the encoder
    // Holds exactly the frames from flushed up to accepted, so its size is (accepted - flushed) *
    // blockAlign. Code that changes one of the three must keep the others in line.
    std::vector<uint8_t> pending;
    // Counted from the base rather than added up per sample, so rounding does not pile up. At
    // 44100 Hz and base 0, 22050 frames give 5000000, half a second.
    int64_t TimeOf(int64_t frames) const { return base + frames * kUnitsPerSecond / sampleRate; }
};

// The cast is unchecked and relies on ConfigureFilterUsingProfile creating the pins as
// AsfWriterInput.
AsfWriterInput& Input(LibavSinkInput& pin) {
    return static_cast<AsfWriterInput&>(pin);
}
const AsfWriterInput& Input(const LibavSinkInput& pin) {
    return static_cast<const AsfWriterInput&>(pin);
}

class AsfWriter : public LibavSink, public IFileSinkFilter, public IConfigAsfWriter {
  public:
    AsfWriter(LPUNKNOWN outer, HRESULT* phr)
        : LibavSink(L"WM ASF Writer", outer, CLSID_WMAsfWriter, kSource, phr) {}
    // Done here and not left to the base destructor, where the encoder and pacer would be gone and
    // virtual calls would no longer reach this class's overrides.
    ~AsfWriter() override { CompleteOpenRun(); }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
        if (riid == IID_IConfigAsfWriter) return GetInterface(static_cast<IConfigAsfWriter*>(this), ppv);
        return LibavSink::NonDelegatingQueryInterface(riid, ppv);
    }

    // IFileSinkFilter
    HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        if (!*pszFileName) return E_INVALIDARG;
        CAutoLock lock(FilterLock());
        // Only remembered here; the file is created by the next OpenRun, so a change during a run
        // does not affect the file being written.
        m_fileName = pszFileName;
        return S_OK;
    }
    HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override {
        if (!ppszFileName) return E_POINTER;
        CAutoLock lock(FilterLock());
        *ppszFileName = nullptr;
        if (m_fileName.empty()) return E_FAIL;
        // Room for the terminating null as well. The caller owns the copy and frees it with
        // CoTaskMemFree.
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
        // The stream data is reached through this interface, so a profile object that does not
        // offer it is refused.
        CComQIPtr<IWMProfileDescription> description(pProfile);
        if (!description) return E_INVALIDARG;
        CAutoLock lock(FilterLock());
        // The pins are about to be replaced, so neither a run nor a connection may still depend on
        // them.
        if (!IsStopped()) return VFW_E_NOT_STOPPED;
        for (auto& in : Inputs())
            if (in->IsConnected()) return VFW_E_ALREADY_CONNECTED;
        const WmProfileDescription& profile = description->Description();
        // Checked before anything is changed, so a refused profile leaves the earlier pins and
        // profile in place.
        HRESULT hr = CheckStreams(profile);
        if (FAILED(hr)) return hr;
        std::vector<std::unique_ptr<LibavSinkInput>> inputs;
        int audio = 0, video = 0;
        for (const WmStreamDescription& s : profile.streams) {
            wchar_t name[32];
            std::swprintf(name, 32, s.video ? L"Video Input %02d" : L"Audio Input %02d",
                          s.video ? ++video : ++audio);
            // The list's size before the push is the new pin's position, which keeps index equal
            // to its place among the inputs. Names count each kind from 1: video, audio, video
            // gives Video Input 01, Audio Input 01, Video Input 02.
            inputs.push_back(std::make_unique<AsfWriterInput>(this, name, int(inputs.size()), s));
        }
        ReplaceInputs(std::move(inputs));
        m_profile = pProfile;
        return S_OK;
    }
    HRESULT GetCurrentProfile(IWMProfile** pp) override {
        if (!pp) return E_POINTER;
        CAutoLock lock(FilterLock());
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

  private:
    // Uses the same parsers as OpenRun, so a type accepted here can be read again when the run
    // starts. The picture size is not compared with the profile's, since the encoder scales.
    HRESULT CheckInputType(const LibavSinkInput& pin, const CMediaType& mt) override {
        if (Input(pin).stream.video) {
            PictureFormat p;
            return PictureFormatOf(mt, &p) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
        }
        PcmFormat p;
        return PcmFormatOf(mt, &p) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    // What the stream would take best: RGB32 of the profile's size, or 16-bit PCM of its rate.
    HRESULT InputType(const LibavSinkInput& pin, int position, CMediaType* pmt) override {
        if (!pmt) return E_POINTER;
        if (position < 0) return E_INVALIDARG;
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        const WmStreamDescription& stream = Input(pin).stream;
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
            // Rows of 32-bit pixels need no padding: 320 x 240 gives 307200 bytes.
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

    // Clears what the last run left in each pin and builds the encoder in a local variable. It
    // becomes m_encoder only once the file is open, so a failed start leaves no half-opened
    // encoder behind.
    SinkStep OpenRun() override {
        if (Inputs().empty()) return {VFW_E_NOT_CONNECTED};
        if (m_fileName.empty()) return SinkFailed(E_FAIL, "no file name was set", __LINE__);
        auto encoder = std::make_unique<AsfFileEncoder>();
        std::vector<bool> isVideo;
        bool any = false;
        for (auto& pin : Inputs()) {
            AsfWriterInput& in = Input(*pin);
            in.encoderStream = -1;
            in.placed = false;
            in.next = in.base = in.accepted = in.flushed = 0;
            in.pending.clear();
            // Recorded for unconnected pins too, so that positions in the pacer match each pin's
            // index.
            isVideo.push_back(in.stream.video);
            if (!in.IsConnected()) continue;
            const CMediaType& mt = in.CurrentMediaType();
            if (in.stream.video) {
                PictureFormat picture;
                if (!PictureFormatOf(mt, &picture)) return {VFW_E_TYPE_NOT_ACCEPTED};
                const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format());
                // The connection's duration comes first, then the profile's, then 1/25 s, which is
                // 400000 units. WriteSample uses it for pictures that carry no usable stop time.
                in.frameDuration = vih->AvgTimePerFrame > 0        ? vih->AvgTimePerFrame
                                   : in.stream.avgTimePerFrame > 0 ? in.stream.avgTimePerFrame
                                                                   : kUnitsPerSecond / 25;
                in.encoderStream = encoder->AddVideo(VideoSettingsOf(in.stream, in.frameDuration), picture);
            } else {
                PcmFormat pcm;
                if (!PcmFormatOf(mt, &pcm)) return {VFW_E_TYPE_NOT_ACCEPTED};
                in.sampleRate = pcm.sampleRate;
                in.blockAlign = pcm.channels * pcm.bitsPerSample / 8;
                in.encoderStream = encoder->AddAudio(AudioSettingsOf(in.stream), pcm);
            }
            any = true;
        }
        if (!any) return {VFW_E_NOT_CONNECTED};
        if (!encoder->Open(CStringW(m_fileName.c_str()).ToUtf8()))
            return SinkFailed(encoder->OpenErrno() ? HresultFromErrno(encoder->OpenErrno()) : E_FAIL,
                              encoder->Error(), __LINE__);
        m_encoder = std::move(encoder);
        // Also lifts the cancellation left by an earlier stop; without it every WaitTurn would
        // answer false.
        m_pacer.Reset(isVideo);
        for (auto& in : Inputs()) // unconnected streams hold nobody back
            if (in->Ended()) m_pacer.End(Input(*in).index);
        return {};
    }

    // Works out the piece's time span under the run lock, waits for its turn without the lock,
    // then takes it again to store the data.
    SinkStep WriteSample(LibavSinkInput& pin, IMediaSample* sample) override {
        AsfWriterInput& in = Input(pin);
        BYTE* data = nullptr;
        if (FAILED(sample->GetPointer(&data)) || !data) return {E_POINTER};
        const LONG length = sample->GetActualDataLength();
        if (length <= 0) return {};
        REFERENCE_TIME start = 0, stop = 0;
        const HRESULT timed = sample->GetTime(&start, &stop);
        int64_t pieceStart, pieceStop;
        {
            CAutoLock lock(RunLock());
            if (!m_encoder || in.encoderStream < 0) return {VFW_E_WRONG_STATE};
            if (in.stream.video) {
                pieceStart = SUCCEEDED(timed) ? start : in.next;
                // GetTime can succeed with a start but no stop, so the stop is trusted only on
                // S_OK. A picture starting at 400000 without a stop and with a duration of 400000
                // ends at 800000.
                pieceStop = timed == S_OK && stop > start ? stop : pieceStart + in.frameDuration;
            } else {
                // Sound runs on without gaps from where its first sample placed it.
                if (!in.placed) in.base = SUCCEEDED(timed) ? std::max<int64_t>(0, start) : 0;
                in.placed = true;
                pieceStart = in.TimeOf(in.accepted);
                pieceStop = in.TimeOf(in.accepted + length / in.blockAlign);
            }
        }
        // Outside the lock: the other stream must be able to catch up meanwhile.
        if (!m_pacer.WaitTurn(in.index, pieceStart, pieceStop)) return {VFW_E_WRONG_STATE};
        CAutoLock lock(RunLock());
        // Checked again because the run may have been finished while this thread waited without
        // the lock.
        if (!m_encoder || in.encoderStream < 0) return {VFW_E_WRONG_STATE};
        bool ok = true;
        if (in.stream.video) {
            ok = m_encoder->WriteVideo(in.encoderStream, data, size_t(length), pieceStart);
            // A following picture without a time stamp starts here.
            in.next = pieceStop;
        } else {
            // Only whole frames are kept: with 4-byte frames, 10 bytes add 8 to the queue and 2 to
            // accepted.
            in.pending.insert(in.pending.end(), data, data + (length / in.blockAlign) * in.blockAlign);
            in.accepted += length / in.blockAlign;
        }
        // Comes before FlushSound, because a picture's end raises the sound limit. For sound it
        // reports the frames taken, not those encoded; otherwise video would wait for sound that
        // is itself held back for the video.
        m_pacer.Advance(in.index, pieceStop);
        // FlushSound stands first so that it runs even when the picture failed.
        ok = FlushSound(false) && ok;
        if (!ok) return SinkFailed(E_FAIL, m_encoder->Error(), __LINE__);
        return {};
    }

    SinkStep EndInput(LibavSinkInput& pin, bool last) override {
        if (!m_encoder) return {};
        // Ended before the flush, so that when the last video stream ends the limit is already the
        // final one.
        m_pacer.End(Input(pin).index);
        if (!FlushSound(last)) return SinkFailed(E_FAIL, m_encoder->Error(), __LINE__);
        return {};
    }

    // A stop wakes the inputs waiting for their turn.
    void CancelWaits() override { m_pacer.Cancel(); }

    SinkStep FinishRun() override {
        if (!m_encoder) return {};
        FlushSound(true);
        // Taken out after the flush, which still needs it, and before Finish, so m_encoder is
        // empty whether or not Finish succeeds. Samples that arrive later then get
        // VFW_E_WRONG_STATE.
        std::unique_ptr<AsfFileEncoder> encoder = std::move(m_encoder);
        if (!encoder->Finish()) return SinkFailed(E_FAIL, encoder->Error(), __LINE__);
        return {};
    }

    // Hands the encoder the sound the video has passed; with `last`, the rest of what the
    // video covers, and the sound beyond the end of the video is dropped. Under the run lock.
    bool FlushSound(bool last) {
        // INT64_MAX when the profile has no video stream; the sound then goes to the encoder as
        // soon as it is taken.
        const int64_t limit = m_pacer.SoundLimit();
        bool ok = true;
        for (auto& pin : Inputs()) {
            AsfWriterInput& in = Input(*pin);
            if (in.stream.video || in.encoderStream < 0) continue;
            int64_t target = in.accepted;
            // Turns the limit into a frame count: 4000000 units at 44100 Hz and base 0 allow 17640
            // frames. The lower bound covers a limit before the base or before what was already
            // written; nothing is handed over then.
            if (limit != INT64_MAX && limit < in.TimeOf(in.accepted))
                target = std::clamp<int64_t>((limit - in.base) * in.sampleRate / kUnitsPerSecond, in.flushed,
                                             in.accepted);
            const size_t bytes = size_t(target - in.flushed) * size_t(in.blockAlign);
            if (bytes) {
                // The base is passed each time, but the encoder uses only the first call's start.
                // A failure does not keep the other sound streams from being handled.
                ok = m_encoder->WriteAudio(in.encoderStream, in.pending.data(), bytes, in.base) && ok;
                in.pending.erase(in.pending.begin(), in.pending.begin() + std::ptrdiff_t(bytes));
                in.flushed = target;
            }
            const bool videoOver = limit != INT64_MAX && m_pacer.SoundLimitIsFinal();
            // Once all video has ended the limit stays put, so frames left beyond it could never
            // be written. Dropping them and moving flushed up keeps the queue from growing while
            // sound still arrives.
            if (last || videoOver) {
                in.pending.clear();
                in.flushed = in.accepted;
            }
        }
        return ok;
    }

    std::wstring m_fileName;
    CComPtr<IWMProfile> m_profile;
    // Set only between a successful OpenRun and FinishRun; the other methods take an empty pointer
    // to mean that no run is open.
    std::unique_ptr<AsfFileEncoder> m_encoder; // the run's, under the run lock
    StreamPacer m_pacer;
};

// The variable exists for its initializer, which registers the class during static initialization,
// without a call from elsewhere.
[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_WMAsfWriter, &CreateAsfWriter);
    return true;
}();

} // namespace

HRESULT CreateAsfWriter(LPUNKNOWN outer, REFIID riid, void** ppv) {
    return CreateFilterClass<AsfWriter>(outer, riid, ppv);
}
