/*
 * Runs the built host with its path put before the caller's arguments, and helps tests list
 * folders and write files.
 */
#include "support/host_runner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

const std::string& HostPath() {
    static const std::string path = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";
    return path;
}

ProgramResult RunHost(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {HostPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Because of ec, a folder that cannot be opened gives an empty list, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
