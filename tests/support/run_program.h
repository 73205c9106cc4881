// Runs an outside program from an argument vector (no shell), feeding it optional input and
// collecting what it writes.
#pragma once
#include <string>
#include <vector>

struct ProgramResult {
    int exitStatus = -1; // the exit code; -1 when the program could not run or died of a signal
    std::string out;     // standard output, as bytes
    std::string err;     // standard error
};

// argv[0] is looked up in PATH. input goes to the program's standard input, which then closes.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input = {});
