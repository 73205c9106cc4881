#include "Filters/FlvFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "win32/files.h"

std::array<uint8_t, kFlvFileHeaderBytes> FlvFileHeader(bool hasAudio) {
    return {'F', 'L', 'V', 1, uint8_t(hasAudio ? 5 : 1), 0, 0, 0, 9, 0, 0, 0, 0};
}

FlvFile::~FlvFile() {
    Close();
}

HRESULT FlvFile::Create(const CStringW& path, bool hasAudio) {
    Close();
    const int fd = ::open(path.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return HresultFromErrno(errno);
    m_fd = fd;
    const auto header = FlvFileHeader(hasAudio);
    const HRESULT hr = Append(header.data(), header.size());
    if (FAILED(hr)) Close();
    return hr;
}

HRESULT FlvFile::Append(const uint8_t* data, size_t n) {
    if (m_fd < 0) return E_UNEXPECTED;
    if (n && !data) return E_POINTER;
    while (n > 0) {
        const ssize_t done = ::write(m_fd, data, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return HresultFromErrno(errno);
        }
        data += done;
        n -= size_t(done);
    }
    return S_OK;
}

void FlvFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}
