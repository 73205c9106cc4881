// The FLV output file: created (or emptied) with its 13-byte header, then the multiplexer's
// bytes appended as they come.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "mfc/cstring.h"
#include "win32/filesink.h"
#include "win32/hresult.h"

constexpr size_t kFlvFileHeaderBytes = 13;

// "FLV", version 1, type flags (5: audio and video, 1: video only), DataOffset 9, then the first
// PreviousTagSize, 0.
std::array<uint8_t, kFlvFileHeaderBytes> FlvFileHeader(bool hasAudio);

class FlvFile {
  public:
    // Creates the file at path (an existing one is replaced from the start) and writes the
    // header. On failure the object holds no file and the result tells why: the system's error
    // as an HRESULT (HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) for a missing folder, ...).
    HRESULT Create(const CStringW& path, bool hasAudio);
    bool IsOpen() const { return m_sink.IsOpen(); }
    // Appends n bytes at the end of the file. E_UNEXPECTED when there is no file; the system's
    // error when the bytes could not all be written, and that first failure for every later call.
    HRESULT Append(const uint8_t* data, size_t n) { return m_sink.Write(data, n); }
    // The first failure to write, once: S_OK before it and every time after it was taken.
    HRESULT TakeNewFailure() { return m_sink.TakeNewFailure(); }
    // S_FALSE without a file, else S_OK or the first failure, the close's own included.
    HRESULT Close() { return m_sink.Close(); }

  private:
    FileSink m_sink;
};
