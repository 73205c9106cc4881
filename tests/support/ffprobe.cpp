/*
 * Runs ffprobe and turns its output lines into a map. Trouble is reported through non-fatal
 * expectations, so the caller still gets whatever was parsed.
 */
#include "support/ffprobe.h"

#include <gtest/gtest.h>
#include <sstream>

#include "support/run_program.h"

std::map<std::string, std::string> Probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error", "-of", "default=noprint_wrappers=1"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = RunProgram(argv);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> values;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        // Only the first equals sign splits, so a value may hold others. Repeated keys are joined
        // without a separator: video and then audio give "videoaudio".
        if (eq != std::string::npos) values[line.substr(0, eq)] += line.substr(eq + 1);
    }
    return values;
}
