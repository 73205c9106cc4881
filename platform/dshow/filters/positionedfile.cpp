#include "dshow/filters/positionedfile.h"

#include "win32/wstdio.h"

std::shared_ptr<PositionedFile> PositionedFile::Create(const std::wstring& path) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return nullptr;
    return std::shared_ptr<PositionedFile>(new PositionedFile(f));
}

PositionedFile::~PositionedFile() {
    std::fclose(m_file);
}

bool PositionedFile::WriteAtLocked(int64_t offset, const void* data, size_t n) {
    if (m_failed) return false;
    if (offset < 0 || fseeko(m_file, off_t(offset), SEEK_SET) != 0 || std::fwrite(data, 1, n, m_file) != n) {
        m_failed = true;
        return false;
    }
    if (offset + int64_t(n) > m_size) m_size = offset + int64_t(n);
    return true;
}

bool PositionedFile::WriteAt(int64_t offset, const void* data, size_t n) {
    std::lock_guard<std::mutex> hold(m_lock);
    return WriteAtLocked(offset, data, n);
}

bool PositionedFile::Append(const void* data, size_t n) {
    std::lock_guard<std::mutex> hold(m_lock);
    return WriteAtLocked(m_size, data, n);
}

int64_t PositionedFile::Size() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_size;
}

bool PositionedFile::Failed() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_failed;
}
