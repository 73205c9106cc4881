/*
 * Redirects TMPDIR to a folder of its own and puts the old value back. m_folder is created before
 * the constructor body runs, so it lies under the previous TMPDIR, and is removed after the
 * destructor body has restored it.
 */
#include "support/scoped_tmpdir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

ScopedTmpDir::ScopedTmpDir() {
    const char* old = std::getenv("TMPDIR");
    // Kept apart from m_old, so that a TMPDIR set to nothing is not confused with an unset one.
    m_had = old != nullptr;
    if (old) m_old = old;
    setenv("TMPDIR", m_folder.path().c_str(), 1);
}

ScopedTmpDir::~ScopedTmpDir() {
    if (m_had)
        setenv("TMPDIR", m_old.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

std::vector<std::string> ScopedTmpDir::Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_folder.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ScopedTmpDir::FileNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(m_folder.path()))
        if (!e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
