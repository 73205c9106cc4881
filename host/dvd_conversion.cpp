/*
 * Runs the second stage of an MPEG or DVD export. The option functions parse and cross-check the
 * command line. A job is then used in a fixed order: Prepare redirects the export to an
 * intermediate AVI in a private folder and remembers the real target, the export runs with the
 * changed settings, and Finish feeds the intermediate to the library to make the MPEG or burn the
 * disc. For other types both steps succeed without doing anything. Finish returns 0, 1 for a
 * failure, or a status derived from the signal that stopped it.
 */
#include "dvd_conversion.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "library_log.h"
#include "orvantis/orvantis.h"
#include "output_file.h"
#include "signals.h"
#include "win32/privatefolder.h"

namespace {

bool ParseBitrate(const std::string& s, int* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // errno catches numbers too large for a long, and *end catches trailing text such as the k of
    // 6000k; *out is not written on a failure.
    if (errno || *end || v < 1000 || v > 100000000) return false;
    *out = int(v);
    return true;
}

// Wording for the nonzero results of QV_CreateMPG. The DVD codes are numbered differently: a
// failed ffmpeg is 3 here and 4 there, so the two tables cannot be merged.
const char* MpegResultText(int r) {
    switch (r) {
    case 1:
        return "ffmpeg cannot be started";
    case 2:
        return "the TV system is not PAL or NTSC";
    case 3:
        return "ffmpeg failed";
    case 4:
        return "the output file is the input file";
    default:
        return "unknown result";
    }
}

const char* DvdResultText(int r) {
    switch (r) {
    case 1:
        return "no usable temporary folder, or an unexpected failure";
    case 2:
        return "no burner device (no optical drive, or --burn-to names no file that can be written)";
    case 3:
        return "the conversion did not start";
    case 4:
        return "ffmpeg failed";
    case 5:
        return "the DVD image could not be built";
    case 6:
        return "the burn failed";
    default:
        return "unknown result";
    }
}

// The library's first reason for the failure, in brackets; empty when it logged none.
std::string LibraryReason(LibraryLog* log) {
    if (!log) return {};
    for (const std::string& e : log->TakeErrors())
        if (!e.empty()) return " (" + e + ")";
    return {};
}

} // namespace

// Returns 1 when the option was taken, 0 when the name is not one of these, and -1 on an error.
// When value itself fails, *error is not set here.
int ParseConversionOption(const std::string& name, const std::function<bool(std::string*)>& value,
                          ConversionOptions* options, std::string* error) {
    std::string v;
    if (name == "--tv") {
        if (!value(&v)) return -1;
        if (v != "pal" && v != "ntsc") {
            *error = "bad --tv '" + v + "' (pal or ntsc)";
            return -1;
        }
        options->tv = v;
    } else if (name == "--video-bitrate" || name == "--audio-bitrate") {
        if (!value(&v)) return -1;
        if (!ParseBitrate(v, name == "--video-bitrate" ? &options->videoBitrate : &options->audioBitrate)) {
            *error = "bad " + name + " '" + v + "' (bits per second, 1000 to 100000000)";
            return -1;
        }
    } else if (name == "--burn-to") {
        if (!value(&v)) return -1;
        // An empty burnTo stands for burning a real disc, so an empty name must be refused here.
        if (v.empty()) {
            *error = "--burn-to needs a file name";
            return -1;
        }
        options->burnTo = v;
    } else {
        return 0;
    }
    return 1;
}

std::string ConversionOptionsError(const std::string& type, const std::string& output,
                                   const ConversionOptions& options) {
    // These rules combine several options, so they need the complete command line.
    if (!options.burnTo.empty() && type != "dvd") return "--burn-to is for --type dvd";
    if (type == "dvd" && !output.empty())
        return "--type dvd writes no -o file: give --burn-to FILE for a disc image, or neither to burn a "
               "disc";
    return {};
}

std::string ConversionUsageText() {
    return "  --tv pal|ntsc          MPEG and DVD: the TV system of the DVD MPEG (default pal)\n"
           "  --video-bitrate N      MPEG and DVD: video bits per second (default 6000000)\n"
           "  --audio-bitrate N      MPEG and DVD: audio bits per second (default 192000)\n"
           "  --burn-to FILE         DVD: burn to a disc image in FILE (a libburn stdio: drive)\n"
           "                         instead of a drive; --type dvd takes no -o\n";
}

ConversionJob::ConversionJob(const std::string& type, const ConversionOptions& options)
    : m_type(type), m_options(options), m_active(type == "mpeg" || type == "dvd") {}

ConversionJob::~ConversionJob() = default;

void ConversionJob::DiscardDisc() {
    if (m_disc) m_disc->Discard();
}

bool ConversionJob::Prepare(ExportSettings* settings, std::string* error) {
    if (!m_active) return true;
    m_folder = std::make_unique<PrivateTempFolder>("orvantis-intermediate");
    if (!m_folder->Created()) {
        *error = "cannot make a private folder in " + TempFolderPath() + " for the intermediate file";
        return false;
    }
    m_intermediate = m_folder->File("intermediate.avi");
    if (m_type == "dvd" && !m_options.burnTo.empty()) {
        // A burn that fails or is stopped half-way leaves the previous image as it was.
        m_disc = std::make_unique<OutputFile>(m_options.burnTo);
        // Creating the image now makes a bad path fail before the export; settings has not been
        // changed yet at this point.
        if (!m_disc->Create(error)) return false;
    }
    // Saved before the next line overwrites it; Finish puts it back for the MPEG.
    m_target = settings->m_strOutFileName.ToUtf8();
    settings->m_strOutFileName = CStringW::FromUtf8(m_intermediate);
    settings->m_nTVSystem = m_options.tv == "ntsc" ? 1 : 0;
    settings->m_nVideoBitrate = m_options.videoBitrate;
    settings->m_nAudioBitrate = m_options.audioBitrate;
    return true;
}

int ConversionJob::Finish(ExportSettings* settings, StopSignals& signals, LibraryLog* log) {
    if (!m_active) return 0;
    const CStringW input = CStringW::FromUtf8(m_intermediate);
    const bool dvd = m_type == "dvd";
    signals.OnFirst([] {
        std::fputs("orvantis-export: stopping: the running program is ended and nothing further is done; a "
                   "second signal ends the export at once\n",
                   stderr);
    });
    // Removes the stop note on each return path below, so that it is not printed for a signal
    // after this stage.
    struct ForgetNote {
        StopSignals& s;
        ~ForgetNote() { s.OnFirst(nullptr); }
    } forgetNote{signals};
    int r;
    if (!dvd) {
        settings->m_strOutFileName = CStringW::FromUtf8(m_target);
        r = QV_CreateMPG(input, settings);
    } else {
        if (m_disc) {
            // The library learns the burner from the environment. The path is made absolute so
            // that it does not depend on a working directory, and it names the file being written,
            // not the final image, which Commit puts in place.
            const std::string disc = std::filesystem::absolute(m_disc->WritePath()).string();
            setenv("ORVANTIS_BURNER", ("stdio:" + disc).c_str(), 1);
        }
        r = QV_CreateDVD(input, settings);
    }
    // A stop ends the job whatever it got to: what ffmpeg wrote goes with the temporary files.
    if (const int signal = signals.Received()) {
        // This comes before the check of r because a stopped program can also give a failure code,
        // which would then be reported as an ffmpeg failure. Returning here also skips Commit, so
        // a stopped burn does not replace the previous image.
        std::fprintf(stderr, "orvantis-export: stopped during the %s; %s\n",
                     dvd ? "DVD job" : "MPEG conversion",
                     dvd ? "the disc was not burnt" : "nothing was converted");
        return StopSignals::ExitStatus(signal);
    }
    if (r != 0) {
        const std::string reason = LibraryReason(log);
        if (dvd)
            std::fprintf(stderr, "orvantis-export: the DVD job failed with code %d: %s%s\n", r,
                         DvdResultText(r), reason.c_str());
        else
            std::fprintf(stderr, "orvantis-export: the MPEG conversion failed with result %d: %s%s\n", r,
                         MpegResultText(r), reason.c_str());
        return 1;
    }
    if (m_disc) {
        std::string error;
        if (!m_disc->Commit(&error)) {
            std::fprintf(stderr, "orvantis-export: %s\n", error.c_str());
            return 1;
        }
    }
    if (dvd) {
        if (m_options.burnTo.empty())
            std::fprintf(stderr, "orvantis-export: burnt the disc\n");
        else
            std::fprintf(stderr, "orvantis-export: burnt the disc image %s\n", m_options.burnTo.c_str());
    }
    // Releases the private folder as soon as its file has been used; the failure returns leave
    // that to the job's destructor.
    m_folder.reset();
    return 0;
}
