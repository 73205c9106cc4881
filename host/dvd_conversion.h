// The sample host's MPEG and DVD exports: the graph writes an intermediate AVI into a private
// temporary folder, then QV_CreateMPG converts it into the -o file, or QV_CreateDVD turns it
// into a burnt disc (with --burn-to FILE, a disc image in FILE); the intermediate file goes.
#pragma once
#include <functional>
#include <memory>
#include <string>

struct ExportSettings;
class LibraryLog;
class OutputFile;
class PrivateTempFolder;
class StopSignals;

struct ConversionOptions {
    std::string tv = "pal";     // --tv pal|ntsc
    int videoBitrate = 6000000; // --video-bitrate, bits per second (ffmpeg's -b)
    int audioBitrate = 192000;  // --audio-bitrate, bits per second (ffmpeg's -ab)
    std::string burnTo;         // --burn-to FILE: the libburn pseudo-drive's file
};

// One of --tv, --video-bitrate, --audio-bitrate, --burn-to: 1 when name is one of them and its
// value is good, -1 (error filled) when it is not, 0 when name is another option. value fetches
// the option's value (filling error itself when there is none).
int ParseConversionOption(const std::string& name, const std::function<bool(std::string*)>& value,
                          ConversionOptions* options, std::string* error);

// What is wrong with the options for the export type; empty when nothing is.
std::string ConversionOptionsError(const std::string& type, const std::string& output,
                                   const ConversionOptions& options);

std::string ConversionUsageText();

class ConversionJob {
  public:
    ConversionJob(const std::string& type, const ConversionOptions& options);
    ~ConversionJob();
    ConversionJob(const ConversionJob&) = delete;
    ConversionJob& operator=(const ConversionJob&) = delete;

    // true for the mpeg and dvd types.
    bool Active() const { return m_active; }
    // Fills the conversion fields of the record and points its output at the intermediate file,
    // keeping the output it held as the MPEG file to write. With --burn-to, the disc image is
    // burnt into a temporary file beside it, which replaces it only once the burn has succeeded.
    // false, with the reason, when the private folder or that file cannot be made.
    bool Prepare(ExportSettings* settings, std::string* error);
    // Removes what a burn into --burn-to's temporary file wrote; safe from any thread.
    void DiscardDisc();
    // After the graph has run: the conversion. The process's exit status: 0 when it succeeded,
    // 1 (with a message naming the result code and the library's reason on standard error) when
    // it did not, 128 + the signal when a stop signal came meanwhile: the signal stops the
    // running program (ffmpeg, dvdauthor) or the burn, and nothing further is converted or burnt.
    int Finish(ExportSettings* settings, StopSignals& signals, LibraryLog* log);

  private:
    std::string m_type;
    ConversionOptions m_options;
    bool m_active;
    std::unique_ptr<PrivateTempFolder> m_folder;
    std::unique_ptr<OutputFile> m_disc;
    std::string m_intermediate;
    std::string m_target;
};
