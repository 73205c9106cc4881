/*
 * Keeps one temporary file alive for as long as its object holds it. Create makes a private folder
 * and opens a new file in it, Close drops descriptor, path and folder together, and the destructor
 * runs Close. The descriptor, path and folder are set only when every step worked, so a failed
 * Create leaves the object empty.
 */
#include "atl/atlfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mfc/cstring.h"
#include "win32/files.h"
#include "win32/privatefolder.h"

CAtlTemporaryFile::CAtlTemporaryFile() = default;

CAtlTemporaryFile::~CAtlTemporaryFile() {
    Close();
}

HRESULT CAtlTemporaryFile::Create(LPCWSTR pszDir, const char* prefix) {
    Close();
    auto folder = std::make_unique<PrivateTempFolder>(prefix ? prefix : "TFR",
                                                      pszDir ? CStringW(pszDir).ToUtf8() : std::string());
    if (!folder->Created()) return HresultFromErrno(errno);
    const std::string path = folder->File(std::string(prefix ? prefix : "TFR") + ".tmp");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return HresultFromErrno(errno);
    // An early return above destroys the local folder object and leaves the members as Close set
    // them.
    m_folder = std::move(folder);
    m_path = path;
    m_fd = fd;
    return S_OK;
}

HRESULT CAtlTemporaryFile::Close() {
    // 0 is a valid descriptor, so -1 marks "none" and a second Close does nothing here.
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_folder.reset(); // removes the file with its folder
    return S_OK;
}

std::string CAtlTemporaryFile::ReadTail(size_t maxBytes) const {
    if (m_fd < 0) return {};
    struct stat st {};
    if (fstat(m_fd, &st) != 0 || st.st_size <= 0) return {};
    const off_t size = st.st_size;
    // With 1000 bytes in the file and maxBytes 300, reading starts at 700; with 100 bytes it
    // starts at 0 and takes them all.
    const off_t start = size > off_t(maxBytes) ? size - off_t(maxBytes) : 0;
    std::string text(size_t(size - start), '\0');
    size_t got = 0;
    while (got < text.size()) {
        // pread takes its own offset, so the descriptor's file position, which users of Fd()
        // share, does not move.
        const ssize_t r = pread(m_fd, text.data() + got, text.size() - got, start + off_t(got));
        if (r < 0 && errno == EINTR) continue;
        // A file that shrank since fstat gives 0 here; the text is then cut to what was read.
        if (r <= 0) break;
        got += size_t(r);
    }
    text.resize(got);
    return text;
}
