// The conversion of an intermediate file into a DVD MPEG file by the outside program ffmpeg, and
// the runner that starts it and waits for its end.
#pragma once
#include <string>
#include <vector>

#include "mfc/cstring.h"

// Results of ConvertToDvdMpeg and RunProcess (and so of QV_CreateMPG).
enum DvdMpegResult {
    kDvdMpegDone = 0,        // ffmpeg ran to a successful end and the output file exists
    kDvdMpegNotStarted = 1,  // ffmpeg's process could not be created (not found, not runnable)
    kDvdMpegBadTvSystem = 2, // the TV system is neither 0 (PAL) nor 1 (NTSC): nothing started
    kDvdMpegFailed = 3,      // ffmpeg ran but failed: a non-zero exit, a signal, or no output file
    kDvdMpegSameFile = 4,    // the output path names the input file: refused, nothing started
};

// ffmpeg's arguments: "ffmpeg -y -i IN -b VB -ab AB -ar 22050 -target pal-dvd|ntsc-dvd OUT". The
// two paths carry ffmpeg's "file:" protocol prefix, so that ffmpeg opens them as plain files
// whatever they hold (a leading '-', a ':', blanks, quotes). Empty for an unknown TV system.
std::vector<CStringW> DvdMpegArguments(const CStringW& inputPath, const CStringW& outputPath,
                                       int videoBitrate, int audioBitrate, int tvSystem);

// The same run as one command line for the log, with both paths in double quotes.
CStringW DvdMpegCommandLine(const CStringW& inputPath, const CStringW& outputPath, int videoBitrate,
                            int audioBitrate, int tvSystem);

int ConvertToDvdMpeg(const CStringW& inputPath, const CStringW& outputPath, int videoBitrate,
                     int audioBitrate, int tvSystem);

// Runs args[0] (a bare name: the host executable's folder, then PATH) with the other words as its
// arguments, standard input and output on /dev/null and standard error into a private
// temporary file, and waits for its end without a time limit. On a failed run the last lines
// of its error output go to the log at level 2; the file is removed on every path.
int RunProcess(const std::vector<CStringW>& args);
