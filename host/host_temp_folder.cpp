#include "host_temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

HostTempFolder::~HostTempFolder() {
    Remove();
}

bool HostTempFolder::Create(std::string* error) {
    const char* env = std::getenv("TMPDIR");
    std::string parent = env && *env ? env : "/tmp";
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    const std::string pattern = (parent == "/" ? "" : parent) + "/orvantis-export-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        *error = "cannot create a folder in the temporary folder '" + parent + "/': " + std::strerror(errno);
        return false;
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_path = std::string(name.data()) + "/";
    setenv("TMPDIR", m_path.c_str(), 1);
    return true;
}

void HostTempFolder::Remove() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_path.empty()) return;
    // A writer at work may add or remove a file meanwhile, which fails one pass; once the folder
    // itself is gone, nothing more can appear in it.
    for (int pass = 0; pass < 20; ++pass) {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        if (!std::filesystem::exists(m_path, ec) && !ec) break;
    }
    m_path.clear();
}
