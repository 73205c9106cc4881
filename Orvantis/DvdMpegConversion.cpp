#include "Orvantis/DvdMpegConversion.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

#include "Orvantis/LogHolder.h"
#include "Orvantis/MpegOutputCheck.h"
#include "atl/atlfile.h"
#include "win32/commandline.h"
#include "win32/process.h"

#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

namespace {

const wchar_t* TvText(int tvSystem) {
    switch (tvSystem) {
    case 0:
        return L"pal-";
    case 1:
        return L"ntsc-";
    default:
        return nullptr;
    }
}

CStringW Decimal(int value) {
    CStringW s;
    s.Format(L"%i", value);
    return s;
}

// How many lines of a failed run's error output reach the log, and how far back they are read.
constexpr size_t kErrorLines = 8;
constexpr size_t kErrorTailBytes = 8192;

// Errors that only a write gives, and that lose data: ffmpeg reports some of them and still ends
// with success.
constexpr int kWriteErrors[] = {ENOSPC, EFBIG, EDQUOT};

bool SameFile(const CStringW& a, const CStringW& b) {
    struct stat sa = {};
    struct stat sb = {};
    return stat(a.ToUtf8().c_str(), &sa) == 0 && stat(b.ToUtf8().c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ProgressLine(const std::string& line) {
    for (const char* start : {"frame=", "size=", "video:", "Press [q]"})
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

// The error text of a lost write that the error output names; empty when it names none.
std::string WriteErrorIn(const std::string& errorOutput) {
    for (int e : kWriteErrors)
        if (errorOutput.find(std::strerror(e)) != std::string::npos) return std::strerror(e);
    return {};
}

void LogLastLines(const std::string& program, const std::string& errorOutput) {
    for (const std::string& line : LastLines(errorOutput, kErrorLines))
        ORV_ERROR((program + ": " + line).c_str());
}

std::vector<std::string> Utf8Words(const std::vector<CStringW>& args) {
    std::vector<std::string> words;
    for (const CStringW& a : args)
        words.push_back(a.ToUtf8());
    return words;
}

} // namespace

std::vector<CStringW> DvdMpegArguments(const CStringW& inputPath, const CStringW& outputPath,
                                       int videoBitrate, int audioBitrate, int tvSystem) {
    const wchar_t* tv = TvText(tvSystem);
    if (!tv) return {};
    return {L"ffmpeg",
            L"-hide_banner",
            L"-y",
            L"-i",
            L"file:" + inputPath,
            L"-b",
            Decimal(videoBitrate),
            L"-ab",
            Decimal(audioBitrate),
            L"-ar",
            L"22050",
            L"-target",
            CStringW(tv) + L"dvd",
            L"file:" + outputPath};
}

std::string FfmpegFailureCause(const std::string& errorOutput) {
    const std::vector<std::string> lines = LastLines(errorOutput, size_t(-1));
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        for (int e = 1; e < 134; ++e) {
            const char* text = std::strerror(e);
            if (line->find(std::string(": ") + text) != std::string::npos) return text;
        }
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!ProgressLine(*line) && *line != "Conversion failed!") return *line;
    return {};
}

int ConvertToDvdMpeg(const CStringW& inputPath, const CStringW& outputPath, int videoBitrate,
                     int audioBitrate, int tvSystem) {
    const std::vector<CStringW> args =
        DvdMpegArguments(inputPath, outputPath, videoBitrate, audioBitrate, tvSystem);
    if (args.empty()) return kDvdMpegBadTvSystem;
    // ffmpeg would empty the input before reading it.
    if (SameFile(inputPath, outputPath)) {
        ORV_ERROR(("the output file is the input file " + inputPath.ToUtf8()).c_str());
        return kDvdMpegSameFile;
    }
    // The words that run, as one line.
    ORV_TRACE(CommandLineOf(Utf8Words(args)).c_str());
    std::string errors;
    const int result = RunProcess(args, &errors);
    if (result != kDvdMpegDone) return result;
    // ffmpeg can end with success after a write that failed, or having written nothing.
    const std::string out = outputPath.ToUtf8();
    std::string problem = MpegOutputProblem(out, inputPath.ToUtf8());
    const std::string lostWrite = WriteErrorIn(errors);
    if (problem.empty() && lostWrite.empty()) return kDvdMpegDone;
    if (!lostWrite.empty()) problem = lostWrite + (problem.empty() ? "" : "; " + problem);
    ORV_ERROR(("ffmpeg did not write the whole MPEG file " + out + ": " + problem).c_str());
    LogLastLines("ffmpeg", errors);
    return kDvdMpegFailed;
}

int RunProcess(const std::vector<CStringW>& args, std::string* errorOutput) {
    if (args.empty()) return kDvdMpegNotStarted;
    const std::vector<std::string> argv = Utf8Words(args);

    // The child's error output; without the file the child runs without one.
    CAtlTemporaryFile errors;
    ChildProcessOptions options;
    if (SUCCEEDED(errors.Create(nullptr, "TFR"))) options.stderrFd = errors.Fd();

    ChildProcess child;
    if (!child.Start(argv, options)) {
        ORV_ERROR((argv[0] + " cannot be started: " + std::strerror(errno)).c_str());
        return kDvdMpegNotStarted;
    }
    const int code = child.Wait();
    const std::string tail = errors.ReadTail(kErrorTailBytes);
    if (code == 0 && !child.EndedByStop()) {
        if (errorOutput) *errorOutput = tail;
        return kDvdMpegDone;
    }

    std::string what;
    if (child.EndedByStop())
        what = argv[0] + " was stopped";
    else if (child.EndingSignal())
        what = argv[0] + " was ended by signal " + std::to_string(child.EndingSignal()) + ": " +
               strsignal(child.EndingSignal());
    else
        what = argv[0] + " failed with exit code " + std::to_string(code);
    // A signal is its own cause; what the program wrote before it came says nothing of it.
    const std::string cause =
        child.EndingSignal() || child.EndedByStop() ? std::string() : FfmpegFailureCause(tail);
    ORV_ERROR((what + (cause.empty() ? "" : ": " + cause)).c_str());
    LogLastLines(argv[0], tail);
    return kDvdMpegFailed;
}
