#include "Filters/SwfMovieFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "win32/files.h"

#include "GenericDShow/CommonUtils/ByteOrder.h"

#include "SWFMux/SwfRecordHeader.h"
#include "SWFMux/SwfTagChunk.h"

namespace {
constexpr uint8_t kVersion = 6;
const uint8_t kEndTag[2] = {0x00, 0x00};


HRESULT writeError(int err) {
    return HRESULT_FROM_WIN32(err == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
}
} // namespace

struct SwfMovieFile::Deflater {
    z_stream zs{};
    std::unique_ptr<uint8_t[]> out{new uint8_t[kDeflateOutSize]};
    ~Deflater() { deflateEnd(&zs); }
};

SwfMovieFile::SwfMovieFile() = default;

SwfMovieFile::~SwfMovieFile() {
    Close();
}

HRESULT SwfMovieFile::Create(const CStringW& strFile, bool bCompress, const SwfMovieFormat& format) {
    if (IsOpen()) return E_UNEXPECTED;
    HRESULT hr = CheckSwfMovieFormat(format);
    if (FAILED(hr)) return hr;

    std::unique_ptr<Deflater> zs;
    if (bCompress) {
        zs.reset(new Deflater);
        if (deflateInit(&zs->zs, 9) != Z_OK) {
            zs->zs.state = nullptr; // nothing for deflateEnd to free
            return E_OUTOFMEMORY;
        }
    }
    std::string path = strFile.ToUtf8();
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return HresultFromErrno(path.empty() ? ENOENT : errno);

    m_fd = fd;
    m_bCompressed = bCompress;
    m_zs = std::move(zs);
    m_nFileLength = 8;
    m_hrWrite = S_OK;

    // The signature and the placeholder length are written as they are: neither counted nor
    // compressed.
    const uint8_t signature[8] = {uint8_t(bCompress ? 'C' : 'F'), 'W', 'S', kVersion, 0x00, 0x00, 0x00, 0x04};
    WriteFile(signature, sizeof signature);

    SwfTagBuffer buffer(64);
    BuildSwfHeaderFields(&buffer.tag, format);
    WriteData(buffer.tag.data, buffer.tag.len);
    BuildSetBackgroundColor(&buffer.tag, format.clrBackground);
    WriteTag(buffer.tag);
    BuildDefineVideoStream(&buffer.tag, format.nWidth, format.nHeight);
    WriteTag(buffer.tag);
    if (format.bAudio) {
        BuildSoundStreamHead(&buffer.tag, format.nSampleRate, format.nFps, format.bStereo);
        WriteTag(buffer.tag);
    }
    if (FAILED(m_hrWrite)) { // a file that cannot even take its header is no file to write to
        HRESULT failed = m_hrWrite;
        m_zs.reset();
        ::close(m_fd);
        m_fd = -1;
        return failed;
    }
    return S_OK;
}

void SwfMovieFile::WriteData(const uint8_t* data, size_t length) {
    if (!IsOpen() || length == 0 || !data) return;
    m_nFileLength += uint32_t(length);
    if (!m_bCompressed) {
        WriteFile(data, length);
        return;
    }
    z_stream& zs = m_zs->zs;
    while (length > 0) {
        uInt piece = uInt(std::min<size_t>(length, UINT32_MAX));
        zs.next_in = const_cast<Bytef*>(data);
        zs.avail_in = piece;
        Deflate(Z_NO_FLUSH);
        data += piece;
        length -= piece;
    }
}

void SwfMovieFile::WriteTag(const TAG& tag) {
    uint8_t header[kSwfMaxRecordHeader];
    int headerLength = BuildSwfRecordHeader(tag.id, tag.len, header);
    WriteData(header, size_t(headerLength));
    WriteData(tag.data, tag.len);
}

HRESULT SwfMovieFile::Close() {
    if (!IsOpen()) return S_FALSE;
    WriteData(kEndTag, sizeof kEndTag);
    if (m_bCompressed) {
        Deflate(Z_FINISH);
        m_zs.reset();
    }
    uint8_t length[4];
    PutLE32(length, m_nFileLength);
    if (::pwrite(m_fd, length, sizeof length, 4) != ssize_t(sizeof length)) Fail(writeError(errno));
    if (::close(m_fd) != 0) Fail(writeError(errno));
    m_fd = -1;
    return m_hrWrite;
}

// Runs deflate over the pending input (or to the end of the stream) and writes what it gives,
// as often as the output buffer fills.
void SwfMovieFile::Deflate(int flush) {
    z_stream& zs = m_zs->zs;
    uint8_t* out = m_zs->out.get();
    for (;;) {
        zs.next_out = out;
        zs.avail_out = uInt(kDeflateOutSize);
        int r = deflate(&zs, flush);
        WriteFile(out, kDeflateOutSize - zs.avail_out);
        if (r == Z_STREAM_ERROR) {
            Fail(E_FAIL);
            return;
        }
        bool more = flush == Z_FINISH ? r == Z_OK : zs.avail_out == 0;
        if (!more) return;
    }
}

void SwfMovieFile::WriteFile(const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(m_fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(writeError(n < 0 ? errno : ENOSPC));
            return;
        }
        data += n;
        length -= size_t(n);
    }
}

void SwfMovieFile::Fail(HRESULT hr) {
    if (SUCCEEDED(m_hrWrite)) m_hrWrite = hr;
}
