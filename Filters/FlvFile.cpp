/*
 * Creates the file and puts the fixed header in front of whatever is appended later.
 */
#include "Filters/FlvFile.h"

std::array<uint8_t, kFlvFileHeaderBytes> FlvFileHeader(bool hasAudio) {
    return {'F', 'L', 'V', 1, uint8_t(hasAudio ? 5 : 1), 0, 0, 0, 9, 0, 0, 0, 0};
}

HRESULT FlvFile::Create(const CStringW& path, bool hasAudio) {
    Close();
    HRESULT hr = m_sink.Create(path, FileSink::Mode::Truncate);
    if (FAILED(hr)) return hr;
    const auto header = FlvFileHeader(hasAudio);
    hr = m_sink.Write(header.data(), header.size());
    // The header's error is kept as the result; what Close returns is dropped.
    if (FAILED(hr)) Close();
    return hr;
}
