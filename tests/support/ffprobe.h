// ffprobe as the outside judge of a media file.
#pragma once
#include <map>
#include <string>
#include <vector>

// The key=value lines of ffprobe's default output without section wrappers for the given
// arguments (values of a key that comes more than once are joined); fails the test when ffprobe
// fails or writes anything to its error output.
std::map<std::string, std::string> Probe(const std::vector<std::string>& args);
