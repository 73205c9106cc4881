/*
 * Changes process-wide state, the environment or the current folder, for an object's lifetime, and
 * writes executable scripts. Nested objects must end in reverse order to restore correctly.
 */
#include "support/scoped_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : m_name(name) {
    // Copied, because setenv may invalidate the pointer; an unset variable leaves m_old empty and
    // is unset again later.
    if (const char* old = std::getenv(name.c_str())) m_old = old;
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& path)
    : m_old(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    std::error_code ec;
    // The error_code form keeps a vanished folder from throwing out of the destructor.
    std::filesystem::current_path(m_old, ec);
}

void WriteScript(const std::string& path, const std::string& body) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "#!/bin/sh\n" << body;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // The block above has closed the file, as Linux refuses to execute one still open for writing.
    chmod(path.c_str(), 0755);
}
