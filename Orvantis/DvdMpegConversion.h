// The conversion of an intermediate file into a DVD MPEG file by the outside program ffmpeg, and
// the runner that starts it and waits for its end.
#pragma once
#include <string>
#include <vector>

#include "mfc/cstring.h"

// Results of ConvertToDvdMpeg and RunProcess (and so of QV_CreateMPG).
enum DvdMpegResult {
    kDvdMpegDone = 0,        // ffmpeg ran to a successful end and wrote the whole output file
    kDvdMpegNotStarted = 1,  // ffmpeg's process could not be created (not found, not runnable)
    kDvdMpegBadTvSystem = 2, // the TV system is neither 0 (PAL) nor 1 (NTSC): nothing started
    kDvdMpegFailed = 3,      // ffmpeg ran but failed, was stopped, or left no complete output file
    kDvdMpegSameFile = 4,    // the output path names the input file: refused, nothing started
};

// ffmpeg's arguments: "ffmpeg -hide_banner -y -i IN -b VB -ab AB -ar 22050 -target
// pal-dvd|ntsc-dvd OUT", so that its error output starts with what went wrong, not with its
// version banner. The two paths carry ffmpeg's "file:" protocol prefix, so that ffmpeg opens them
// as plain files whatever they hold (a leading '-', a ':', blanks, quotes). Empty for an unknown
// TV system.
std::vector<CStringW> DvdMpegArguments(const CStringW& inputPath, const CStringW& outputPath,
                                       int videoBitrate, int audioBitrate, int tvSystem);

// The cause of a failure that ffmpeg's error output names: the system's error text of the last
// line that holds one ("No space left on device"), else that output's last line that is not a
// progress or summary line; empty when there is none.
std::string FfmpegFailureCause(const std::string& errorOutput);

int ConvertToDvdMpeg(const CStringW& inputPath, const CStringW& outputPath, int videoBitrate,
                     int audioBitrate, int tvSystem);

// Runs args[0] (a bare name: the host executable's folder, then PATH) with the other words as its
// arguments, standard input and output on /dev/null and standard error into a private
// temporary file, and waits for its end without a time limit (a stop of the process's children
// ends it: win32/childstop.h). On a failed run the cause and the last lines of its error output
// go to the log at level 2; the file is removed on every path. errorOutput, when given, gets the
// end of the error output of a successful run.
int RunProcess(const std::vector<CStringW>& args, std::string* errorOutput = nullptr);
