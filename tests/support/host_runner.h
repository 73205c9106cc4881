// The built sample host, run as a child process by the end-to-end tests.
#pragma once
#include <string>
#include <vector>

#include "support/run_program.h"

// The path of the built orvantis-export.
const std::string& HostPath();
// Runs orvantis-export with args and waits for it.
ProgramResult RunHost(const std::vector<std::string>& args);
// The names in a folder (hidden ones included), sorted.
std::vector<std::string> NamesIn(const std::string& folder);
// Writes bytes to path, replacing it.
void WriteBytes(const std::string& path, const std::string& bytes);
