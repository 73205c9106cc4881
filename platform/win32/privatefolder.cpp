/*
 * Makes a uniquely named folder with mkdtemp and deletes its whole tree in the destructor; an
 * empty m_path marks a folder that was not made.
 */
#include "win32/privatefolder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "mfc/cstring.h"
#include "win32/files.h"

std::string TempFolderPath() {
    const DWORD needed = GetTempPathW(0, nullptr);
    std::vector<wchar_t> buf(size_t(needed) + 1);
    GetTempPathW(DWORD(buf.size()), buf.data());
    return CStringW(buf.data()).ToUtf8();
}

PrivateTempFolder::PrivateTempFolder(const std::string& prefix, const std::string& parent) {
    std::string base = parent.empty() ? TempFolderPath() : parent;
    if (!base.empty() && base.back() != '/') base.push_back('/');
    std::string pattern = base + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's inside pattern's own buffer, so pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data())) m_path = pattern;
}

PrivateTempFolder::~PrivateTempFolder() {
    if (m_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}
