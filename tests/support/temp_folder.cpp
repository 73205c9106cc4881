/*
 * Creates a uniquely named folder that is deleted with its object, and reads files back whole as
 * text or bytes.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvantis-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Errors go to ec, because a destructor must not throw.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempFolder::file(const std::string& name) const {
    return m_path + "/" + name;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    // An unreadable file gives an empty vector, just like an empty one.
    std::string s = ReadWholeFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}
