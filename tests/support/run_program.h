// Runs an outside program (ffprobe, ffmpeg ...) from an argument vector, never through a shell.
#pragma once
#include <string>
#include <vector>

struct ProgramResult {
    int exitStatus = -1; // the exit code; -1 when the program could not be started or was killed
    std::string out;     // standard output, as bytes
    std::string err;     // standard error
};

// argv[0] is looked up on PATH. Standard input is /dev/null.
ProgramResult RunProgram(const std::vector<std::string>& argv);
