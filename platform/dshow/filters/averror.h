// The text of a libav error code ("Invalid argument"), for the log entries of the filters that
// work through FFmpeg's libraries.
#pragma once
#include <string>

std::string AvErrorText(int err);
