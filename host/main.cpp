// orvantis-export: a host application for the Orvantis library. It builds a filter graph with a
// source of its own, asks the library for an export object, lets it wire the export into the
// graph, runs the graph to its end and reports the outcome.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "HostSource.h"
#include "dvd_conversion.h"
#include "dshow/dshow.h"
#include "dxerr/dxerr.h"
#include "options.h"
#include "orvantis/orvantis.h"
#include "progress.h"
#include "velisk/velisk.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "orvantis-export: %s\n", message.c_str());
    return 1;
}

std::string HrText(HRESULT hr) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "0x%08X", uint32_t(hr));
    return std::string(buf) + " (" + CStringW(DXGetErrorString9W(hr)).ToUtf8() + ")";
}

// The host's own log: every entry of the library's log, appended to a file.
class FileLog final : public ILog {
  public:
    explicit FileLog(FILE* f) : m_file(f) {}
    ~FileLog() = default;
    void Release() override {}
    LONG AttachExternalLog(void*) override { return S_OK; }
    void Write(int level, const char* text, const char* file, int line) override {
        std::fprintf(m_file, "%d %s (%s:%d)\n", level, text ? text : "", file ? file : "", line);
        std::fflush(m_file);
    }
    void WriteW(int level, const wchar_t* text, const char* file, int line) override {
        Write(level, CStringW(text).ToUtf8().c_str(), file, line);
    }

  private:
    FILE* m_file;
};

struct LogAttachment {
    FILE* file = nullptr;
    FileLog* log = nullptr;
    ~LogAttachment() {
        if (log) QV_AttachExternalLog(nullptr);
        delete log;
        if (file) std::fclose(file);
    }
};

// Runs the graph until the export ends; returns the final event code, or 0 on failure.
LONG RunToEnd(IGraphBuilder* graph, HostSource* source, long totalFrames, std::string* error) {
    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    if (!control || !events) {
        *error = "the graph offers no media control";
        return 0;
    }
    HRESULT hr = control->Run();
    if (FAILED(hr)) {
        *error = "the graph does not run: " + HrText(hr);
        return 0;
    }
    ProgressBar progress(totalFrames);
    LONG code = 0;
    for (;;) {
        LONG ev;
        LONG_PTR p1, p2;
        if (events->GetEvent(&ev, &p1, &p2, 100) == S_OK) {
            events->FreeEventParams(ev, p1, p2);
            if (ev == EC_COMPLETE || ev == EC_USERABORT) {
                code = ev;
                break;
            }
            if (ev == EC_ERRORABORT) {
                std::string why = source->Error();
                *error = "the export stopped with an error: " + HrText(HRESULT(p1)) +
                         (why.empty() ? "" : ": " + why);
                control->Stop();
                return 0;
            }
        }
        progress.Update(source->FramesDelivered());
    }
    progress.Finish(source->FramesDelivered());
    control->Stop();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = ParseOptions(argc, argv, &error);
    if (!parsed) {
        std::fprintf(stderr, "orvantis-export: %s\n\n%s", error.c_str(), UsageText().c_str());
        return 2;
    }
    HostOptions o = *parsed;
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }

    LogAttachment logAttachment;
    if (!o.logFile.empty()) {
        logAttachment.file = std::fopen(o.logFile.c_str(), "a");
        if (!logAttachment.file)
            return Fail("cannot open log file '" + o.logFile + "': " + std::strerror(errno));
        logAttachment.log = new FileLog(logAttachment.file);
        QV_AttachExternalLog(logAttachment.log);
    }

    // The media.
    std::unique_ptr<VideoInput> video;
    if (!o.videoFile.empty()) {
        video = OpenY4mVideo(o.videoFile, &error);
        if (!video) return Fail(error);
    } else {
        video = MakePatternVideo(o.width, o.height, o.fps, std::lround(o.duration * o.fps));
    }
    const long totalFrames = video->FrameCount();
    const int fps = std::max(1, int(std::lround(double(video->RateNum()) / video->RateDen())));
    const double seconds = double(totalFrames) * video->RateDen() / video->RateNum();
    std::unique_ptr<AudioInput> audio;
    if (!o.audioFile.empty()) {
        audio = OpenWavAudio(o.audioFile, &error);
        if (!audio) return Fail(error);
    } else if (!o.noAudio) {
        audio = MakeToneAudio(uint64_t(std::llround(seconds * 44100)));
    }

    // The host's settings record.
    ExportSettings settings{};
    settings.m_nOutX = video->Width();
    settings.m_nOutY = video->Height();
    settings.m_nOutFps = fps;
    settings.m_strOutFileName = CStringW::FromUtf8(o.output);
    settings.m_dwOutDuration = DWORD(std::llround(seconds * 1000));
    settings.m_nExportType = ExportTypeOf(o.type);
    settings.m_nKeyframe = o.keyframe;
    settings.m_nVQ = o.quality;
    settings.m_nAQ = o.audioQuality;
    settings.m_nACompression = o.audioRatio;
    settings.m_clrBackground = RGB(o.background >> 16 & 0xFF, o.background >> 8 & 0xFF, o.background & 0xFF);
    settings.m_bCompress = o.compress;
    settings.m_strVideoCodec = CStringW::FromUtf8(o.videoCodec);
    settings.m_strAudioCodec = CStringW::FromUtf8(o.audioCodec);
    ConversionJob conversion(o.type, o.conversion);
    if (!conversion.Prepare(&settings, &error)) return Fail(error);

    // The graph, with the host's source in it.
    CComPtr<IGraphBuilder> graph;
    HRESULT hr = graph.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER);
    if (FAILED(hr)) return Fail("cannot create the filter graph: " + HrText(hr));
    hr = S_OK;
    CComPtr<HostSource> source(new HostSource(std::move(video), std::move(audio), &hr));
    if (FAILED(hr)) return Fail("cannot create the source: " + HrText(hr));
    hr = graph->AddFilter(source, L"Source");
    if (FAILED(hr)) return Fail("cannot add the source to the graph: " + HrText(hr));

    COrvant* exporter = QV_CreateExportObject(&settings);
    if (!exporter) return Fail("the library offers no export of type '" + o.type + "'");
    hr = exporter->RenderPins(graph, source->VideoPin(), source->AudioPin());
    exporter->Release();
    if (FAILED(hr)) return Fail("the library could not build the export: " + HrText(hr));

    LONG code = RunToEnd(graph, source, totalFrames, &error);
    if (!code) return Fail(error);
    if (conversion.Active()) return conversion.Finish(&settings);
    std::fprintf(stderr, "orvantis-export: wrote %s\n", o.output.c_str());
    return 0;
}
