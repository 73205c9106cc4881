/*
 * Writes a SWF movie from front to back, with a zlib stream in between when compression is on.
 * Create writes everything ahead of the frames, WriteData and WriteTag append, and Close goes back
 * to fill in the length. Single writes are not checked: the sink remembers its first failure, and
 * Create and Close report it.
 */
#include "Filters/SwfMovieFile.h"

#include "GenericDShow/CommonUtils/ByteOrder.h"
#include "SWFMux/SwfRecordHeader.h"
#include "SWFMux/SwfTagChunk.h"

namespace {
constexpr uint8_t kVersion = 6;
const uint8_t kEndTag[2] = {0x00, 0x00};
} // namespace

SwfMovieFile::SwfMovieFile() = default;

SwfMovieFile::~SwfMovieFile() {
    Close();
}

HRESULT SwfMovieFile::Create(const CStringW& strFile, bool bCompress, const SwfMovieFormat& format) {
    if (IsOpen()) return E_UNEXPECTED;
    HRESULT hr = CheckSwfMovieFormat(format);
    if (FAILED(hr)) return hr;
    // Started before the file is touched, so a failure here leaves an existing file as it was.
    if (bCompress && FAILED(hr = m_deflate.Begin(9))) return hr;
    if (FAILED(hr = m_sink.Create(strFile, FileSink::Mode::Truncate))) {
        m_deflate.Reset();
        return hr;
    }
    m_bCompressed = bCompress;
    // The signature bypasses WriteData, so its 8 bytes are counted here.
    m_nFileLength = 8;

    // The signature and the placeholder length are written as they are: neither counted nor
    // compressed.
    const uint8_t signature[8] = {uint8_t(bCompress ? 'C' : 'F'), 'W', 'S', kVersion, 0x00, 0x00, 0x00, 0x04};
    m_sink.Write(signature, sizeof signature);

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
    if (FAILED(hr = m_sink.Failure())) { // a file that cannot even take its header is no file to write to
        m_deflate.Reset();
        m_sink.Close();
        return hr;
    }
    return S_OK;
}

void SwfMovieFile::WriteData(const uint8_t* data, size_t length) {
    if (!IsOpen() || length == 0 || !data) return;
    // Counted before compression, because FileLength states the uncompressed size.
    m_nFileLength += uint32_t(length);
    if (m_bCompressed)
        m_deflate.Write(m_sink, data, length);
    else
        m_sink.Write(data, length);
}

void SwfMovieFile::WriteTag(const TAG& tag) {
    uint8_t header[kSwfMaxRecordHeader];
    int headerLength = BuildSwfRecordHeader(tag.id, tag.len, header);
    WriteData(header, size_t(headerLength));
    WriteData(tag.data, tag.len);
}

HRESULT SwfMovieFile::Close() {
    // This also makes the destructor do nothing after an explicit Close.
    if (!IsOpen()) return S_FALSE;
    WriteData(kEndTag, sizeof kEndTag);
    // The END tag belongs inside the zlib stream, so the stream is finished only after it.
    if (m_bCompressed) m_deflate.Finish(m_sink);
    uint8_t length[4];
    PutLE32(length, m_nFileLength);
    // Offset 4 follows the three letters and the version byte, ahead of any compressed data.
    m_sink.WriteAt(4, length, sizeof length);
    return m_sink.Close();
}
