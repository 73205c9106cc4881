#include "win32/filesink.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "mfc/cstring.h"
#include "win32/files.h"

FileSink::~FileSink() {
    Close();
}

HRESULT FileSink::Create(const wchar_t* path, Mode mode) {
    if (IsOpen()) return E_UNEXPECTED;
    m_hrFailure = S_OK;
    m_bFailureTaken = false;
    const std::string name = path ? CStringW(path).ToUtf8() : std::string();
    if (name.empty()) return HresultFromErrno(ENOENT);
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    flags |= mode == Mode::Exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC;
    const int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) return errno == EEXIST ? HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) : HresultFromErrno(errno);
    m_fd = fd;
    return S_OK;
}

HRESULT FileSink::Write(const void* data, size_t n) {
    return WriteAll(data, n, -1);
}

HRESULT FileSink::WriteAt(uint64_t offset, const void* data, size_t n) {
    return WriteAll(data, n, int64_t(offset));
}

// At the end of the file (offset < 0) or at offset, every byte or the failure.
HRESULT FileSink::WriteAll(const void* data, size_t n, int64_t offset) {
    if (!IsOpen()) return E_UNEXPECTED;
    if (FAILED(m_hrFailure)) return m_hrFailure;
    if (n && !data) return E_POINTER;
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t done = offset < 0 ? ::write(m_fd, p, n) : ::pwrite(m_fd, p, n, off_t(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            // A write that takes nothing means the device is full.
            Fail(HresultFromErrno(done < 0 ? errno : ENOSPC));
            return m_hrFailure;
        }
        p += done;
        n -= size_t(done);
        if (offset >= 0) offset += done;
    }
    return S_OK;
}

void FileSink::Fail(HRESULT hr) {
    if (SUCCEEDED(m_hrFailure) && FAILED(hr)) m_hrFailure = hr;
}

HRESULT FileSink::TakeNewFailure() {
    if (SUCCEEDED(m_hrFailure) || m_bFailureTaken) return S_OK;
    m_bFailureTaken = true;
    return m_hrFailure;
}

HRESULT FileSink::Close() {
    if (!IsOpen()) return S_FALSE;
    // The descriptor is gone whatever close answers; EINTR is not retried on Linux.
    if (::close(m_fd) != 0) Fail(HresultFromErrno(errno));
    m_fd = -1;
    return m_hrFailure;
}
