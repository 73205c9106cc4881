// The codec library's byte stream over a FileSink, for the GIF files: the encoder's small writes
// are gathered and go to the file in large pieces. Flush before closing the sink.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ombrith/ximage.h"
#include "win32/filesink.h"

class GifSinkFile : public CxFile {
  public:
    explicit GifSinkFile(FileSink* sink) : m_sink(sink) {}
    // What is gathered goes to the file first.
    ~GifSinkFile() override { Flush(); }

    // Takes all the bytes (0 once the file has failed).
    size_t Write(const void* buffer, size_t size) override;
    // Writing only: reads nothing.
    size_t Read(void*, size_t) override { return 0; }
    // Writes what is gathered; the sink's first failure.
    HRESULT Flush();

  private:
    static constexpr size_t kPiece = 64 * 1024;
    FileSink* m_sink;
    std::vector<uint8_t> m_pending;
};
