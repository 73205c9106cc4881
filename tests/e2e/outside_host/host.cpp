// A host program built outside the source tree against the installed package only
// (pkg-config --cflags --libs orvantis, or find_package(Orvantis)): a grey-ramp source, an FLV
// export, the graph run to its end. Written as a Windows DirectShow host would write it.
#include <dshow.h>
#include <streams.h>
#include <windows.h>

#include <cstdio>

#include "GenericDShow/CommonUtils/PathUtils.h"
#include "GenericDShow/CommonUtils/StringUtils.h"
#include <orvantis/orvantis.h>

namespace {
const int kW = 64, kH = 48, kFrames = 20;
DEFINE_GUID(CLSID_RampSource, 0x1A2B3C4D, 0x1111, 0x2222, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66);

class RampStream : public CSourceStream {
  public:
    RampStream(HRESULT* phr, CSource* filter) : CSourceStream(L"Ramp", phr, filter, L"Out") {}
    HRESULT GetMediaType(CMediaType* pmt) override {
        CheckPointer(pmt, E_POINTER);
        auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(pmt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!vih) return E_OUTOFMEMORY;
        ZeroMemory(vih, sizeof *vih);
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = kW;
        vih->bmiHeader.biHeight = kH;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = 32;
        vih->bmiHeader.biSizeImage = DIBSIZE(vih->bmiHeader);
        if (GetBitmapSize(&vih->bmiHeader) != kW * kH * 4) return E_FAIL;
        pmt->SetType(&MEDIATYPE_Video);
        pmt->SetSubtype(&MEDIASUBTYPE_RGB32);
        pmt->SetFormatType(&FORMAT_VideoInfo);
        pmt->SetSampleSize(kW * kH * 4);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* req) override {
        req->cBuffers = 1;
        req->cbBuffer = kW * kH * 4;
        ALLOCATOR_PROPERTIES actual;
        return alloc->SetProperties(req, &actual);
    }
    HRESULT FillBuffer(IMediaSample* sample) override {
        CheckPointer(sample, E_POINTER);
        if (m_n == kFrames) return S_FALSE;
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        for (int i = 0; i < kW * kH * 4; ++i)
            p[i] = BYTE((i / 4 % kW) * 4 + m_n);
        sample->SetActualDataLength(kW * kH * 4);
        ++m_n;
        return S_OK;
    }

  private:
    int m_n = 0;
};

class RampSource : public CSource {
  public:
    explicit RampSource(HRESULT* phr) : CSource(L"Ramp", nullptr, CLSID_RampSource) {
        new RampStream(phr, this);
    }
};
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // The library's DirectShow utilities are reachable through the installed headers.
    if (Dsh::HashString(L"abc") != 24926713u || Dsh::GetPathLastPart(L"D:\\work\\clip.avi") != L"clip.avi")
        return 7;
    CComPtr<IGraphBuilder> graph;
    if (FAILED(graph.CoCreateInstance(CLSID_FilterGraph))) return 3;
    HRESULT hr = S_OK;
    CComPtr<IBaseFilter> source(new RampSource(&hr));
    graph->AddFilter(source, L"Ramp");
    CComPtr<IPin> pin;
    CComPtr<IEnumPins> pins;
    source->EnumPins(&pins);
    pins->Next(1, &pin, nullptr);

    ExportSettings s{};
    s.m_nExportType = 2;
    s.m_nOutX = kW;
    s.m_nOutY = kH;
    s.m_nOutFps = 10;
    s.m_dwOutDuration = 2000;
    s.m_strOutFileName = CStringW::FromUtf8(argv[1]);
    s.m_nKeyframe = 10;
    s.m_nVQ = 75;
    COrvant* exporter = QV_CreateExportObject(&s);
    if (!exporter) return 4;
    hr = exporter->RenderPins(graph, pin, nullptr);
    exporter->Release();
    if (FAILED(hr)) {
        WCHAR text[MAX_ERROR_TEXT_LEN];
        AMGetErrorText(hr, text, MAX_ERROR_TEXT_LEN);
        std::printf("RenderPins failed: %ls\n", text);
        return 5;
    }
    CComPtr<IMediaControl> control;
    CComPtr<IMediaEventEx> events;
    if (FAILED(graph->QueryInterface(IID_PPV_ARGS(&control)))) return 7;
    if (FAILED(graph->QueryInterface(IID_PPV_ARGS(&events)))) return 7;
    control->Run();
    LONG code = 0;
    events->WaitForCompletion(10000, &code);
    control->Stop();
    std::printf("event %ld\n", long(code));
    return code == EC_COMPLETE || code == EC_USERABORT ? 0 : 6;
}
