// Whether a conversion's output is the whole MPEG file: ffmpeg may end with success after a write
// that failed (a full disk at its last write), or write nothing at all.
#pragma once
#include <string>

// Empty when outputPath is a regular, non-empty file that libavformat reads to its end without
// an error and whose packets cover the time of inputPath's video, less half a second (when
// libavformat can tell it); else what is wrong with it.
std::string MpegOutputProblem(const std::string& outputPath, const std::string& inputPath);
