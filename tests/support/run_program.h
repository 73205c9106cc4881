// Runs a program with an argument vector (no shell) and captures what it writes.
#pragma once
#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1; // the exit status, or -1 when the program could not run or was killed
    std::string out;   // standard output
    std::string err;   // standard error
};

// argv[0] is looked up in PATH; input is written to the program's standard input.
ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& input = {});
