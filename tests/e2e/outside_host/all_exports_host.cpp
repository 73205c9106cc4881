// A host program built outside the source tree against the installed package only, as a host
// developer writes one from the installed headers and the README: a source filter of its own
// (a moving RGB32 picture and, when asked, a 16-bit stereo tone at 44.1 kHz), one export of the
// type named on the command line, the graph run to its end. MPEG and DVD then hand the
// intermediate file to QV_CreateMPG or QV_CreateDVD.
//
//   all_exports_host flv|swf|gif|avi|wmv|mpeg|dvd OUT [--no-audio]
//
// OUT is the output file (for dvd, the intermediate file; the disc is ORVANTIS_BURNER's).
#include <dshow.h>
#include <streams.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <orvantis/orvantis.h>

namespace {
// The picture lasts kFrames / kFps = 20 / 10 = 2 s, the same as the sound's 20 blocks of a tenth
// of a second. Change one set of numbers and the other has to follow, or one stream ends before
// the other.
const int kW = 64, kH = 48, kFps = 10, kFrames = 20;
const int kRate = 44100, kBlock = 4410, kBlocks = 20; // 2 s of sound in tenths of a second
DEFINE_GUID(CLSID_HostTestSource, 0x5E1F0C2A, 0x7A3B, 0x4C11, 0x9D, 0x2E, 0x61, 0x0B, 0x3A, 0x44, 0x12, 0x7F);

// CSourceStream gives the pin a worker thread of its own, which calls FillBuffer in a loop. The
// base class adds the pin to the filter passed to its constructor.
class VideoStream : public CSourceStream {
  public:
    VideoStream(HRESULT* phr, CSource* filter) : CSourceStream(L"Video", phr, filter, L"Video") {}
    HRESULT GetMediaType(CMediaType* pmt) override {
        CheckPointer(pmt, E_POINTER);
        auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(pmt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!vih) return E_OUTOFMEMORY;
        // AllocFormatBuffer does not clear the memory. The zeros also carry meaning: biCompression
        // 0 is BI_RGB, and empty source and target rectangles stand for the whole picture.
        ZeroMemory(vih, sizeof *vih);
        vih->AvgTimePerFrame = UNITS / kFps;
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = kW;
        // A positive height means a bottom-up picture, so row y = 0 in FillBuffer is the bottom
        // row.
        vih->bmiHeader.biHeight = kH;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = 32;
        // DIBSIZE works from the width, height and bit count, so those are set first: 64 * 48 * 4
        // = 12288 bytes, the size DecideBufferSize asks for.
        vih->bmiHeader.biSizeImage = DIBSIZE(vih->bmiHeader);
        pmt->SetType(&MEDIATYPE_Video);
        pmt->SetSubtype(&MEDIASUBTYPE_RGB32);
        pmt->SetFormatType(&FORMAT_VideoInfo);
        pmt->SetTemporalCompression(FALSE);
        pmt->SetSampleSize(kW * kH * 4);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* req) override {
        CheckPointer(alloc, E_POINTER);
        req->cBuffers = 1;
        req->cbBuffer = kW * kH * 4;
        ALLOCATOR_PROPERTIES actual;
        return alloc->SetProperties(req, &actual);
    }
    HRESULT FillBuffer(IMediaSample* sample) override {
        CheckPointer(sample, E_POINTER);
        // S_FALSE tells the worker loop that the stream is over, and it then delivers the end of
        // stream. Frames 0 to 19 have gone out by then.
        if (m_n == kFrames) return S_FALSE;
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        // A bright square that moves across a blue ramp.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // At 32 bits a pixel a row is 256 bytes, already a multiple of four, so it needs
                // no padding. The bytes of a pixel are blue, green, red and one unused.
                BYTE* px = p + (y * kW + x) * 4;
                // The square moves two pixels a frame; in the last one, m_n = 19, it covers x from
                // 38 to 53, still inside the 64 columns.
                const bool square = x >= m_n * 2 && x < m_n * 2 + 16 && y >= 16 && y < 32;
                px[0] = square ? 40 : BYTE(x * 4);
                px[1] = square ? 220 : BYTE(y * 4);
                px[2] = square ? 240 : 30;
                px[3] = 0;
            }
        sample->SetActualDataLength(kW * kH * 4);
        // Times are in units of 100 ns: frame 3 runs from 3,000,000 to 4,000,000. Each stop equals
        // the next start, so the stream has no gaps.
        REFERENCE_TIME start = m_n * UNITS / kFps, stop = (m_n + 1) * UNITS / kFps;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        ++m_n;
        return S_OK;
    }

  private:
    // Nothing sets this back to zero, so a source plays once; a second export needs a new one.
    int m_n = 0;
};

class ToneStream : public CSourceStream {
  public:
    ToneStream(HRESULT* phr, CSource* filter) : CSourceStream(L"Audio", phr, filter, L"Audio") {}
    HRESULT GetMediaType(CMediaType* pmt) override {
        CheckPointer(pmt, E_POINTER);
        auto* wfx = reinterpret_cast<WAVEFORMATEX*>(pmt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
        if (!wfx) return E_OUTOFMEMORY;
        ZeroMemory(wfx, sizeof *wfx);
        wfx->wFormatTag = WAVE_FORMAT_PCM;
        wfx->nChannels = 2;
        wfx->nSamplesPerSec = kRate;
        wfx->wBitsPerSample = 16;
        wfx->nBlockAlign = 4;
        wfx->nAvgBytesPerSec = kRate * 4;
        pmt->SetType(&MEDIATYPE_Audio);
        pmt->SetSubtype(&MEDIASUBTYPE_PCM);
        pmt->SetFormatType(&FORMAT_WaveFormatEx);
        pmt->SetSampleSize(4);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* req) override {
        CheckPointer(alloc, E_POINTER);
        req->cBuffers = 2;
        req->cbBuffer = kBlock * 4;
        ALLOCATOR_PROPERTIES actual;
        return alloc->SetProperties(req, &actual);
    }
    HRESULT FillBuffer(IMediaSample* sample) override {
        CheckPointer(sample, E_POINTER);
        if (m_n == kBlocks) return S_FALSE;
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        auto* pcm = reinterpret_cast<short*>(p);
        for (int i = 0; i < kBlock; ++i) {
            // The time counts from the start of the stream, not of the block, which keeps the wave
            // continuous across blocks: m_n = 1, i = 0 gives 4410 / 44100 = 0.1 s.
            const double t = double(m_n * kBlock + i) / kRate;
            const short v = short(8000 * std::sin(2 * 3.14159265358979 * 440 * t));
            pcm[2 * i] = v;
            pcm[2 * i + 1] = v;
        }
        sample->SetActualDataLength(kBlock * 4);
        REFERENCE_TIME start = LONGLONG(m_n) * kBlock * UNITS / kRate;
        REFERENCE_TIME stop = LONGLONG(m_n + 1) * kBlock * UNITS / kRate;
        sample->SetTime(&start, &stop);
        ++m_n;
        return S_OK;
    }

  private:
    int m_n = 0;
};

class HostSource : public CSource {
  public:
    HostSource(HRESULT* phr, bool audio) : CSource(L"Host Source", nullptr, CLSID_HostTestSource) {
        // The result of new is not kept because the pin registers itself with the filter, which
        // deletes it in its destructor. The order matters: the picture becomes output 0 and the
        // sound output 1, as RunExport expects.
        new VideoStream(phr, this);
        if (audio) new ToneStream(phr, this);
    }
};

struct Type {
    const char* name;
    LONG type;
};
const Type kTypes[] = {{"avi", ORVANTIS_EXPORT_AVI},   {"flv", ORVANTIS_EXPORT_FLV},
                       {"swf", ORVANTIS_EXPORT_SWF},   {"wmv", ORVANTIS_EXPORT_WMV},
                       {"mpeg", ORVANTIS_EXPORT_MPEG}, {"dvd", ORVANTIS_EXPORT_DVD},
                       {"gif", ORVANTIS_EXPORT_GIF}};

// Finds an output pin by its place among the outputs alone: the index is decremented only for a
// pin of that direction. Null comes back if there are too few. The loop releases the pin before
// each Next, since Next overwrites the pointer without releasing what it held.
CComPtr<IPin> OutputPin(IBaseFilter* filter, int index) {
    CComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(&pins))) return nullptr;
    for (CComPtr<IPin> pin; pins->Next(1, &pin, nullptr) == S_OK; pin.Release()) {
        PIN_DIRECTION dir;
        pin->QueryDirection(&dir);
        if (dir == PINDIR_OUTPUT && index-- == 0) return pin;
    }
    return nullptr;
}

// Builds the export into a graph of the host's own, runs it to its end and lets the graph go,
// so that every file of the chain is complete when this returns.
int RunExport(ExportSettings& s, bool audio) {
    CComPtr<IGraphBuilder> graph;
    if (FAILED(graph.CoCreateInstance(CLSID_FilterGraph))) return 3;
    HRESULT hr = S_OK;
    // The new filter starts with a reference count of zero and the CComPtr takes the first
    // reference. Pin constructors report failure through hr, hence the check before the filter is
    // added.
    CComPtr<IBaseFilter> source(new HostSource(&hr, audio));
    if (FAILED(hr) || FAILED(graph->AddFilter(source, L"Host Source"))) return 3;
    CComPtr<IPin> video = OutputPin(source, 0), sound = audio ? OutputPin(source, 1) : nullptr;

    COrvant* exporter = QV_CreateExportObject(&s);
    if (!exporter) return 4;
    hr = exporter->RenderPins(graph, video, sound);
    // Released before hr is looked at, so success and failure both let it go; from here on only
    // the graph is used.
    exporter->Release();
    if (FAILED(hr)) {
        WCHAR text[MAX_ERROR_TEXT_LEN];
        AMGetErrorText(hr, text, MAX_ERROR_TEXT_LEN);
        std::fprintf(stderr, "RenderPins failed: %ls\n", text);
        return 5;
    }
    CComPtr<IMediaControl> control;
    CComPtr<IMediaEventEx> events;
    if (FAILED(graph->QueryInterface(IID_PPV_ARGS(&control))) ||
        FAILED(graph->QueryInterface(IID_PPV_ARGS(&events))))
        return 3;
    if (FAILED(control->Run())) return 6;
    LONG code = 0;
    hr = events->WaitForCompletion(60000, &code);
    // Stopped before the result is judged, so a timeout after 60 s or an error event also leaves a
    // stopped graph.
    control->Stop();
    if (FAILED(hr) || (code != EC_COMPLETE && code != EC_USERABORT)) {
        std::fprintf(stderr, "the graph ended with event %ld (0x%08X)\n", long(code), unsigned(hr));
        return 6;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const Type* type = nullptr;
    for (const Type& t : kTypes)
        if (std::strcmp(argv[1], t.name) == 0) type = &t;
    if (!type) return 2;
    const bool audio = !(argc > 3 && std::strcmp(argv[3], "--no-audio") == 0);
    const CStringW out = CStringW::FromUtf8(argv[2]);

    ExportSettings s{};
    s.m_nExportType = type->type;
    s.m_nOutX = kW;
    s.m_nOutY = kH;
    s.m_nOutFps = kFps;
    s.m_dwOutDuration = 1000 * kFrames / kFps;
    // MPEG: the graph writes the intermediate file; QV_CreateMPG then writes OUT.
    s.m_strOutFileName = type->type == ORVANTIS_EXPORT_MPEG ? out + L".avi" : out;
    s.m_strVideoCodec = L"XviD MPEG-4 Codec";
    s.m_strAudioCodec = L"MPEG Layer-3";
    s.m_nKeyframe = 10;
    s.m_nVQ = 75;
    s.m_nAQ = 5;
    s.m_nACompression = 11;
    s.m_clrBackground = RGB(255, 255, 255);
    s.m_bCompress = true;
    s.m_strWMVProfile = L"wmv-any-size.prx";
    s.m_nTVSystem = 0;
    s.m_nVideoBitrate = 4000000;
    s.m_nAudioBitrate = 192000;

    if (int rc = RunExport(s, audio)) return rc;

    if (type->type == ORVANTIS_EXPORT_MPEG) {
        // Copied before the field is changed to the final name: for OUT "a.mpg" the graph wrote
        // "a.mpg.avi", and the conversion writes "a.mpg".
        const CStringW intermediate = s.m_strOutFileName;
        s.m_strOutFileName = out;
        const int result = QV_CreateMPG(intermediate, &s);
        // Deleted before the result is checked, so a failed conversion does not keep it either.
        DeleteFileW(intermediate);
        if (result != 0) {
            std::fprintf(stderr, "QV_CreateMPG answered %d\n", result);
            return 8;
        }
    } else if (type->type == ORVANTIS_EXPORT_DVD) {
        // Here the intermediate file is OUT itself, so it is not deleted afterwards.
        const int result = QV_CreateDVD(s.m_strOutFileName, &s);
        if (result != 0) {
            std::fprintf(stderr, "QV_CreateDVD answered %d\n", result);
            return 8;
        }
    }
    return 0;
}
