// Runs a program as a child under a limit a test sets up: a largest file size (the program's
// writes past it fail, or SIGXFSZ ends it), or a standard error whose reader has gone (writes to
// it fail, or SIGPIPE ends it).
#pragma once
#include <string>
#include <vector>

#include "support/run_program.h"

struct RunLimits {
    long long fileSizeLimit = -1;     // bytes; -1: none
    bool standardErrorClosed = false; // standard error is a pipe whose read end is closed
};

// argv[0] is a path. exitStatus is -1 when the program died of a signal; err is empty when
// standard error was closed.
ProgramResult RunLimited(const std::vector<std::string>& argv, const RunLimits& limits);
