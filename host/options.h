// The command line of orvantis-export.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "dvd_conversion.h"

struct HostOptions {
    std::string type = "flv";
    std::string output;
    int width = 320;
    int height = 240;
    int fps = 25;
    double duration = 10.0;
    std::string videoFile;
    std::string audioFile;
    bool noAudio = false;
    int quality = 75;
    int keyframe = 25;
    int audioRatio = 11;
    int audioQuality = 5;
    uint32_t background = 0xFFFFFF; // RRGGBB
    bool compress = false;
    std::string videoCodec = "XviD MPEG-4 Codec"; // AVI: the installed compressors by name
    std::string audioCodec = "MPEG Layer-3";
    std::string profile = "wmv-any-size.prx"; // WMV: the profile file in the profile folder
    ConversionOptions conversion; // MPEG and DVD: --tv, --video-bitrate, --audio-bitrate, --burn-to
    std::string logFile;
    bool progress = false; // the status line also when standard error is no terminal
    bool help = false;
};

// The export type number of ExportSettings for a --type name, or 0 when there is none.
int ExportTypeOf(const std::string& name);

// Parses argv; on a bad option fills error and returns nothing.
std::optional<HostOptions> ParseOptions(int argc, char** argv, std::string* error);

std::string UsageText();
// What a bad command line prints: the one line that names the fault, and where the options are.
std::string UsageErrorText(const std::string& error);
