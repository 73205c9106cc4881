/*
 * Keeps one stdio file behind a mutex, so that several holders can write at their own offsets.
 * Public methods take the lock and leave the work to the methods ending in Locked, which expect it
 * held. The first failure sticks: later writes return false, and Error keeps giving its cause.
 */
#include "dshow/filters/positionedfile.h"

#include <cerrno>
#include <string>

#include "mfc/cstring.h"
#include "velisk/platform_log.h"
#include "win32/files.h"
#include "win32/wstdio.h"

std::shared_ptr<PositionedFile> PositionedFile::Create(const std::wstring& path) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return nullptr;
    return std::shared_ptr<PositionedFile>(new PositionedFile(f, path));
}

PositionedFile::~PositionedFile() {
    // fclose writes out what is still buffered and can therefore fail too. No lock is needed,
    // since the last holder is letting go.
    if (std::fclose(m_file) != 0 && !m_failed) FailLocked(errno, __LINE__);
}

// The first failure is logged with its cause and kept; later writes are refused.
void PositionedFile::FailLocked(int err, int line) {
    if (m_failed) return;
    m_failed = true;
    // A failure that left errno at 0 counts as EIO, so Error never lacks a cause.
    m_errno = err ? err : EIO;
    Platform_Log(2,
                 "File Writer: cannot write " + CStringW(m_path.c_str()).ToUtf8() + ": " +
                     Platform_ErrnoText(m_errno),
                 "platform/dshow/filters/positionedfile.cpp", line);
}

bool PositionedFile::WriteAtLocked(int64_t offset, const void* data, size_t n) {
    if (m_failed) return false;
    errno = 0;
    if (offset < 0 || fseeko(m_file, off_t(offset), SEEK_SET) != 0 || std::fwrite(data, 1, n, m_file) != n) {
        FailLocked(offset < 0 ? EINVAL : errno, __LINE__);
        return false;
    }
    // Only writes past the end grow the size: with 1,000 bytes written, 56 bytes at offset 0 leave
    // it at 1,000, at offset 990 they make it 1,046.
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

bool PositionedFile::Flush() {
    std::lock_guard<std::mutex> hold(m_lock);
    errno = 0;
    if (!m_failed && std::fflush(m_file) != 0) FailLocked(errno, __LINE__);
    return !m_failed;
}

HRESULT PositionedFile::Error() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_failed ? HresultFromErrno(m_errno) : S_OK;
}

bool PositionedFile::Failed() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_failed;
}
