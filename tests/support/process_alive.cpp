#include "support/process_alive.h"

#include <fstream>
#include <string>
#include <unistd.h>

bool ProcessRuns(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state follows the command's name in brackets, which may hold anything.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool ProcessEnds(pid_t pid) {
    for (int i = 0; i < 1000 && ProcessRuns(pid); ++i)
        usleep(10000);
    return !ProcessRuns(pid);
}
