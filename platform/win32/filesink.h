// The one way the library's writers put bytes into a file: created new (exclusively) or emptied,
// every byte written or the failure known, the first failure kept and handed out once, and a
// close that reports its own error.
//
// After a failure nothing more is written; every later write answers with that first failure,
// so a file is never written with a hole in it. Close answers with the first failure met since
// Create, the close's own included.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32/hresult.h"

class FileSink {
  public:
    enum class Mode {
        Truncate,  // an existing file is emptied and reused, as CREATE_ALWAYS does
        Exclusive, // only a new file: one (or a link) already at the path is an error
    };

    FileSink() = default;
    // Closes a file that is still open; its error has no one to go to.
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Opens path (converted to UTF-8) for writing; others may read it meanwhile. The system's
    // refusal as an HRESULT (HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) for a missing folder or an
    // empty path, ERROR_ACCESS_DENIED, HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) for Exclusive...);
    // E_UNEXPECTED when a file is open already. Every Create starts with no failure.
    HRESULT Create(const wchar_t* path, Mode mode);
    bool IsOpen() const { return m_fd >= 0; }

    // Appends all n bytes, retrying short and interrupted writes. E_UNEXPECTED without a file,
    // E_POINTER for n bytes from nowhere; the first failure after one.
    HRESULT Write(const void* data, size_t n);
    // Writes all n bytes at offset, leaving the append position where it is.
    HRESULT WriteAt(uint64_t offset, const void* data, size_t n);
    // Records a failure met by a layer above the file (a compressor), as the first if it is.
    void Fail(HRESULT hr);

    // S_OK, or the first failure so far.
    HRESULT Failure() const { return m_hrFailure; }
    // The first failure, the first time it is asked for after it happened; S_OK before and
    // after, so that a writer reports it once.
    HRESULT TakeNewFailure();

    // Closes the file: S_FALSE without one, else S_OK or the first failure since Create.
    HRESULT Close();

  private:
    HRESULT WriteAll(const void* data, size_t n, int64_t offset);

    int m_fd = -1;
    HRESULT m_hrFailure = S_OK;
    bool m_bFailureTaken = false;
};
