// The outside programs of the image builder (dvdauthor, genisoimage), run from argument vectors
// with their error output kept, so that a failure can be told by the program's own last line.
#pragma once
#include <string>
#include <vector>

#include "win32/process.h"

// Runs argv to its end. options.firstFolder is searched for argv[0] before PATH; its standard
// error is taken here. false, with the reason, when the program is not found, cannot be started
// or does not exit with 0.
bool RunDvdTool(const std::vector<std::string>& argv, ChildProcessOptions options, std::string* why);
