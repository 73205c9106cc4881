// A zlib deflate stream in front of a FileSink: the compressed body of a "CWS" movie. Bytes go in
// piece by piece without flushing; Finish ends the stream. What deflate gives is written to the
// sink as its output buffer fills, and a failure of the stream is recorded in the sink, so the
// file's first failure covers both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "win32/filesink.h"

class DeflateSink {
  public:
    // The output buffer of each deflate call.
    static constexpr size_t kOutSize = 2 * 1024 * 1024;

    DeflateSink();
    ~DeflateSink();
    DeflateSink(const DeflateSink&) = delete;
    DeflateSink& operator=(const DeflateSink&) = delete;

    // Starts a zlib-format stream (header and Adler-32 trailer) at the level, zlib's default
    // window, memory level and strategy. E_OUTOFMEMORY when zlib cannot start.
    HRESULT Begin(int level);
    // Compresses the bytes into the sink; the sink's first failure.
    HRESULT Write(FileSink& sink, const uint8_t* data, size_t length);
    // Ends the stream into the sink and frees it; the sink's first failure.
    HRESULT Finish(FileSink& sink);
    // Frees the stream without ending it (nothing more is written).
    void Reset();

  private:
    void Run(FileSink& sink, int flush);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
};
