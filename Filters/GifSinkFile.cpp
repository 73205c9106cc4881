/*
 * Passes the encoder's bytes on to the sink once 64 KiB or more has gathered.
 */
#include "Filters/GifSinkFile.h"

size_t GifSinkFile::Write(const void* buffer, size_t size) {
    if (FAILED(m_sink->Failure())) return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    m_pending.insert(m_pending.end(), p, p + size);
    if (m_pending.size() >= kPiece && FAILED(Flush())) return 0;
    return size;
}

HRESULT GifSinkFile::Flush() {
    if (m_pending.empty()) return m_sink->Failure();
    const HRESULT hr = m_sink->Write(m_pending.data(), m_pending.size());
    // Dropped even after a failed write, so no bytes are sent twice.
    m_pending.clear();
    return hr;
}
