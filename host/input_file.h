// Opening the host's input files: regular files only, so that a pipe, a device or a folder is
// refused at once with a message instead of blocking, misreading or being read as garbage.
#pragma once
#include <cstdio>
#include <string>

// Opens path for reading; on failure NULL and error says why ("cannot open video file 'x': ...",
// "'x' is a folder, not a video file", "'x' is not a regular file ...").
FILE* OpenInputFile(const std::string& path, const std::string& kind, std::string* error);
