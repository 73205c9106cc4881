// The sample host's command line parsed in-process, for the tests of its options.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "options.h"

// ParseOptions over args, with the program name put in front; on failure empty and error says why.
std::optional<HostOptions> ParseHostArgs(std::vector<std::string> args, std::string* error);
