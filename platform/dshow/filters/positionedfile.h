// The file that the system "File Writer" writes, open for writes at any position, shared between
// the writer and a multiplexer that completes the file's header and index after the writer has
// stopped (the graph stops its filters downstream first): the file closes when its last holder
// lets go.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "com/unknown.h"

class PositionedFile {
  public:
    // The file created (or emptied) for writing; nullptr when it cannot be.
    static std::shared_ptr<PositionedFile> Create(const std::wstring& path);
    ~PositionedFile();
    PositionedFile(const PositionedFile&) = delete;
    PositionedFile& operator=(const PositionedFile&) = delete;

    // Writes n bytes at offset, the file growing as needed; false when the write fails (the first
    // failure is kept: the file is no longer what its writer meant it to be).
    bool WriteAt(int64_t offset, const void* data, size_t n);
    // Appends n bytes after the last byte written so far.
    bool Append(const void* data, size_t n);
    // One past the last byte written so far.
    int64_t Size() const;
    // Hands what is buffered to the system, so that a full disk shows before the file is called
    // complete; false when that (or an earlier write) failed.
    bool Flush();
    bool Failed() const;
    // The HRESULT of the first failure (a full disk, a write fault ...); S_OK when none.
    HRESULT Error() const;

  private:
    PositionedFile(FILE* f, std::wstring path) : m_file(f), m_path(std::move(path)) {}
    bool WriteAtLocked(int64_t offset, const void* data, size_t n);
    void FailLocked(int err, int line);
    mutable std::mutex m_lock;
    FILE* m_file;
    std::wstring m_path;
    int64_t m_size = 0;
    bool m_failed = false;
    int m_errno = 0;
};

// {6F1D3A52-0B8E-4C57-9A1E-2D4C7B9E0F31}
DEFINE_GUID(IID_IPositionedFileSink, 0x6F1D3A52, 0x0B8E, 0x4C57, 0x9A, 0x1E, 0x2D, 0x4C, 0x7B, 0x9E, 0x0F,
            0x31);

// Offered by the "File Writer": the file it has open while it streams, for an upstream filter that
// writes at positions of its own instead of delivering samples.
struct IPositionedFileSink : IUnknown {
    ORVANTIS_IID(IID_IPositionedFileSink)
    // The open file, or VFW_E_WRONG_STATE when the writer is not streaming.
    virtual HRESULT GetOpenFile(std::shared_ptr<PositionedFile>* file) = 0;
};
