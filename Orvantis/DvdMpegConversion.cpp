#include "Orvantis/DvdMpegConversion.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "GenericDShow/CommonUtils/SystemUtils.h"
#include "Orvantis/LogHolder.h"
#include "atl/atlfile.h"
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

bool SameFile(const CStringW& a, const CStringW& b) {
    struct stat sa = {};
    struct stat sb = {};
    return stat(a.ToUtf8().c_str(), &sa) == 0 && stat(b.ToUtf8().c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

std::vector<CStringW> DvdMpegArguments(const CStringW& inputPath, const CStringW& outputPath,
                                       int videoBitrate, int audioBitrate, int tvSystem) {
    const wchar_t* tv = TvText(tvSystem);
    if (!tv) return {};
    return {L"ffmpeg",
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

CStringW DvdMpegCommandLine(const CStringW& inputPath, const CStringW& outputPath, int videoBitrate,
                            int audioBitrate, int tvSystem) {
    const wchar_t* tv = TvText(tvSystem);
    CStringW line;
    line.Format(L"ffmpeg -y -i \"%ls\" -b %i -ab %i -ar 22050 -target %lsdvd \"%ls\"", inputPath.c_str(),
                videoBitrate, audioBitrate, tv ? tv : L"", outputPath.c_str());
    return line;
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
    ORV_TRACE(
        DvdMpegCommandLine(inputPath, outputPath, videoBitrate, audioBitrate, tvSystem).ToUtf8().c_str());
    const int result = RunProcess(args);
    if (result != kDvdMpegDone) return result;
    // A run that reports success but leaves no file has not converted anything.
    if (!Dsh::FileExists(outputPath, nullptr)) {
        ORV_ERROR(("ffmpeg wrote no file " + outputPath.ToUtf8()).c_str());
        return kDvdMpegFailed;
    }
    return kDvdMpegDone;
}

int RunProcess(const std::vector<CStringW>& args) {
    if (args.empty()) return kDvdMpegNotStarted;
    std::vector<std::string> argv;
    for (const CStringW& a : args)
        argv.push_back(a.ToUtf8());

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
    if (code == 0) return kDvdMpegDone;

    ORV_ERROR((argv[0] + " failed with exit code " + std::to_string(code)).c_str());
    for (const std::string& line : LastLines(errors.ReadTail(kErrorTailBytes), kErrorLines))
        ORV_ERROR((argv[0] + ": " + line).c_str());
    return kDvdMpegFailed;
}
