// orvantis-export: a host application for the Orvantis library. It builds a filter graph with a
// source of its own, asks the library for an export object, lets it wire the export into the
// graph, runs the graph to its end and reports the outcome.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "HostSource.h"
#include "dshow/dshow.h"
#include "dvd_conversion.h"
#include "file_names.h"
#include "host_temp_folder.h"
#include "library_log.h"
#include "options.h"
#include "orvantis/orvantis.h"
#include "output_file.h"
#include "run_graph.h"
#include "signals.h"
#include "velisk/velisk.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "orvantis-export: %s\n", message.c_str());
    return 1;
}

// The host's log stays attached to the library's from its opening to the end of main.
struct LogAttachment {
    std::unique_ptr<LibraryLog> log;
    ~LogAttachment() {
        if (log) QV_AttachExternalLog(nullptr);
    }
};

// Why the library cannot be given path for the export (empty when it can): it takes names as
// Unicode text, and the GIF writer holds a path of at most 259 characters.
std::string UnusableOutputName(const HostOptions& o, const std::string& path, const std::string& tempFolder) {
    if (!IsUtf8(path))
        return "the output name '" + ShownName(path) +
               "' is not UTF-8 text: the library takes file names as Unicode, so it cannot write there";
    if (o.type == "gif" && Utf8Length(path) >= 260)
        return "the output name '" + o.output +
               "' is too long for a GIF export: the GIF writer takes paths of at "
               "most 259 characters, and " +
               (path == o.output ? "it" : "the temporary file written first, '" + path + "',") + " has " +
               std::to_string(Utf8Length(path));
    if (o.type == "gif" && !IsUtf8(tempFolder))
        return "the temporary folder '" + ShownName(tempFolder) +
               "' is not UTF-8 text: the GIF writer cannot keep its frames there (set TMPDIR)";
    return {};
}

// Why the chain cannot take frames of w by h (empty when it can). The MPEG-4 compressor of the
// AVI, MPEG and DVD chains codes whole chroma samples; refused here, the user learns why, where
// the graph would only answer that it cannot connect.
std::string FrameSizeProblem(const HostOptions& o, int w, int h) {
    const bool mpeg4 = o.type == "mpeg" || o.type == "dvd" ||
                       (o.type == "avi" && strcasecmp(o.videoCodec.c_str(), "XviD MPEG-4 Codec") == 0);
    if (mpeg4 && (w % 2 || h % 2))
        return "a frame of " + std::to_string(w) + "x" + std::to_string(h) + " cannot be exported as " +
               o.type + ": its MPEG-4 compressor takes even frame sizes only";
    return {};
}

// What the user can do about a chain that could not be built, where the host knows more than the
// library's words. The WMV encoder (Windows Media Video 7 and 8) takes even widths only; its
// height may be odd, and a profile of a fixed size scales any frame, so only the refusal says it.
std::string BuildHint(const HostOptions& o, const ExportSettings& s, HRESULT hr, const std::string& reason) {
    if (o.type == "wmv" && hr == E_INVALIDARG && s.m_nOutX % 2 &&
        reason.find("WM ASF Writer cannot take") != std::string::npos)
        return " (the Windows Media Video encoder takes even frame widths only; a profile of a fixed size, "
               "such as wmv-320x240-300k.prx, takes frames of any size)";
    return {};
}

// The log file, opened for appending without waiting: a FIFO that nobody reads would block the
// host before its first frame, where a signal only sets the flag of a run not yet started.
FILE* OpenLogFile(const std::string& path, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot open log file '" + path + "': " +
                 (errno == ENXIO ? std::string("it is a FIFO that nobody reads") : std::strerror(errno));
        return nullptr;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "a");
    if (!f) {
        *error = "cannot open log file '" + path + "': " + std::strerror(errno);
        close(fd);
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = ParseOptions(argc, argv, &error);
    if (!parsed) {
        std::fputs(UsageErrorText(error).c_str(), stderr);
        return 2;
    }
    HostOptions o = *parsed;
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }

    // Nothing the host reads may be written: not by the export, not by the log.
    const std::vector<NamedFile> inputs = {{"video input", o.videoFile}, {"audio input", o.audioFile}};
    std::vector<NamedFile> outputInputs = inputs;
    outputInputs.push_back({"log file", o.logFile});
    for (std::string clash :
         {SameFileClash({"output", o.output}, outputInputs), SameFileClash({"log file", o.logFile}, inputs),
          SameFileClash({"disc image", o.conversion.burnTo}, outputInputs)})
        if (!clash.empty()) return Fail(clash);

    StopSignals signals;
    HostTempFolder tempFolder;
    if (!tempFolder.Create(&error)) return Fail(error);
    signals.OnSecond([&] { tempFolder.Remove(); });
    // Each clean-up is forgotten before what it touches goes away.
    struct ForgetCleanUp {
        StopSignals& s;
        ~ForgetCleanUp() { s.OnSecond(nullptr); }
    } forgetFolderCleanUp{signals};

    // Attached with or without --log: the host's message gives the reason of a failed step.
    LogAttachment logAttachment;
    FILE* logFile = nullptr;
    if (!o.logFile.empty()) {
        logFile = OpenLogFile(o.logFile, &error);
        if (!logFile) return Fail(error);
    }
    logAttachment.log = std::make_unique<LibraryLog>(logFile);
    QV_AttachExternalLog(logAttachment.log.get());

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
    const double frameSeconds = double(video->RateDen()) / video->RateNum();
    const double seconds = double(totalFrames) * frameSeconds;
    if (totalFrames <= 0) {
        if (!o.videoFile.empty())
            return Fail("'" + o.videoFile + "' holds no frame: there is nothing to export");
        char text[160];
        std::snprintf(text, sizeof text, "--duration %g gives no frame at %d fps (a frame lasts %g s)",
                      o.duration, o.fps, 1.0 / o.fps);
        return Fail(text);
    }
    if (std::string why = FrameSizeProblem(o, video->Width(), video->Height()); !why.empty())
        return Fail(why);
    if (seconds * 1000 > double(UINT32_MAX))
        return Fail("'" + o.videoFile + "' lasts longer than an export can (49 days)");
    // Only the built-in pattern has a sound of its own; a file's video has sound only from --audio.
    std::unique_ptr<AudioInput> audio;
    if (!o.audioFile.empty()) {
        audio = OpenWavAudio(o.audioFile, &error);
        if (!audio) return Fail(error);
    } else if (!o.noAudio && o.videoFile.empty()) {
        audio = MakeToneAudio(uint64_t(std::llround(seconds * 44100)));
    }

    // The export goes to a temporary file beside the output, which replaces the output only
    // when the export has succeeded. A DVD job writes no output of its own (only its disc).
    OutputFile output(o.output);
    if (!o.output.empty()) {
        if (std::string why = UnusableOutputName(o, o.output, tempFolder.Path()); !why.empty())
            return Fail(why);
        if (!output.Create(&error)) return Fail(error);
        // What the library is given is the temporary file, in the folder a link leads to.
        if (std::string why = UnusableOutputName(o, output.WritePath(), tempFolder.Path()); !why.empty())
            return Fail(why);
    }
    // The output's temporary file goes last, just before the end: a writer still at work could
    // otherwise make it again while the temporary folder is emptied.
    signals.OnSecond([&] {
        tempFolder.Remove();
        output.Discard();
    });
    ForgetCleanUp forgetOutputCleanUp{signals};

    // The host's settings record.
    ExportSettings settings{};
    settings.m_nOutX = video->Width();
    settings.m_nOutY = video->Height();
    settings.m_nOutFps = fps;
    settings.m_strOutFileName = CStringW::FromUtf8(output.WritePath());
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
    settings.m_strWMVProfile = CStringW::FromUtf8(o.profile);
    // MPEG and DVD: the graph writes an intermediate file, converted once the graph has run.
    ConversionJob conversion(o.type, o.conversion);
    if (!conversion.Prepare(&settings, &error)) return Fail(error);
    signals.OnSecond([&] {
        tempFolder.Remove();
        conversion.DiscardDisc();
        output.Discard();
    });
    ForgetCleanUp forgetDiscCleanUp{signals};

    // The graph, with the host's source in it.
    CComPtr<IGraphBuilder> graph;
    HRESULT hr = graph.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER);
    if (FAILED(hr)) return Fail("cannot create the filter graph: " + HrCodeAndName(hr));
    hr = S_OK;
    CComPtr<HostSource> source(new HostSource(std::move(video), std::move(audio), &hr));
    if (FAILED(hr)) return Fail("cannot create the source: " + HrCodeAndName(hr));
    hr = graph->AddFilter(source, L"Source");
    if (FAILED(hr)) return Fail("cannot add the source to the graph: " + HrCodeAndName(hr));

    COrvant* exporter = QV_CreateExportObject(&settings);
    if (!exporter) return Fail("the library offers no export of type '" + o.type + "'");
    hr = exporter->RenderPins(graph, source->VideoPin(), source->AudioPin());
    exporter->Release();
    if (FAILED(hr)) {
        const std::string reason = logAttachment.log->LastReason();
        return Fail("the library could not build the export to '" + o.output + "': " + HrCodeAndName(hr) +
                    (reason.empty() ? "" : ": " + reason) + BuildHint(o, settings, hr, reason));
    }

    RunSettings run;
    run.totalFrames = totalFrames;
    run.frameSeconds = frameSeconds;
    // The GIF writer assembles its animation once every frame is in: about a third of the job.
    run.finishShare = o.type == "gif" ? 1.0 / 3 : 0.0;
    run.progress = o.progress ? ProgressBar::Mode::Always : ProgressBar::Mode::Auto;
    run.signals = &signals;
    const RunOutcome outcome = RunToEnd(graph, source, run);
    // The writers close their files when the graph lets them go.
    source.Release();
    graph.Release();
    if (!outcome.completed) {
        // The GIF's frames wait in the temporary folder: a fault there is the folder's.
        const std::string folder = o.type == "gif" ? " (temporary folder '" + tempFolder.Path() + "')" : "";
        return Fail("the export to '" + o.output + "' failed: " + outcome.error + folder);
    }
    if (outcome.frames == 0) {
        if (outcome.signal) {
            std::fprintf(stderr, "orvantis-export: stopped after 0 frames; '%s' was not written\n",
                         o.output.c_str());
            return StopSignals::ExitStatus(outcome.signal);
        }
        return Fail("no frame was exported: '" + o.output + "' was not written");
    }
    if (conversion.Active()) {
        // A stopped job converts nothing: the conversion of what was rendered could take long
        // after the user asked to stop, and a disc is never burnt from half a job. The previous
        // output stays as it was.
        if (outcome.signal) {
            std::fprintf(stderr, "orvantis-export: stopped after %ld frames; %s\n", outcome.frames,
                         o.type == "dvd" ? "the disc was not burnt" : "nothing was converted");
            return StopSignals::ExitStatus(outcome.signal);
        }
        logAttachment.log->TakeErrors();
        if (int status = conversion.Finish(&settings, signals, logAttachment.log.get())) return status;
        if (o.type == "dvd") return 0;
    }
    if (!output.Commit(&error)) return Fail(error);
    if (outcome.signal) {
        std::fprintf(stderr, "orvantis-export: stopped after %ld frames; wrote %s with the frames so far\n",
                     outcome.frames, o.output.c_str());
        return StopSignals::ExitStatus(outcome.signal);
    }
    std::fprintf(stderr, "orvantis-export: wrote %s\n", o.output.c_str());
    return 0;
}
