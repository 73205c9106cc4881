// A SWF movie file as it is written: the 8-byte signature ("FWS", or "CWS" when everything
// behind it goes through one zlib stream), version 6 and a FileLength of 0x04000000 until the
// file is finished; the header fields and definition tags; then whatever is appended, frame by
// frame; at the end the END tag and the real FileLength, which counts the uncompressed bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Filters/DeflateSink.h"
#include "Filters/SwfMovieHeader.h"
#include "mfc/cstring.h"
#include "rfxswf/rfxswf.h"
#include "win32/filesink.h"
#include "win32/hresult.h"

class SwfMovieFile {
  public:
    SwfMovieFile();
    // Finishes a file that is still open.
    ~SwfMovieFile();
    SwfMovieFile(const SwfMovieFile&) = delete;
    SwfMovieFile& operator=(const SwfMovieFile&) = delete;

    // Creates the file (replacing one that exists; the name goes to the system as UTF-8) and
    // writes everything in front of the frames. On failure no file is open and the result says
    // why: E_INVALIDARG for a format CheckSwfMovieFormat refuses (no file is made then),
    // E_ACCESSDENIED or HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) and the like when the system
    // refuses the file, E_OUTOFMEMORY when compression cannot start, E_UNEXPECTED when a file
    // is open already, and the write failure when the header cannot be written (the file is then
    // closed).
    HRESULT Create(const CStringW& strFile, bool bCompress, const SwfMovieFormat& format);
    bool IsOpen() const { return m_sink.IsOpen(); }
    bool Compressed() const { return m_bCompressed; }

    // Appends bytes (a delivered frame as it is). Nothing without a file.
    void WriteData(const uint8_t* data, size_t length);
    // Appends a tag: its record header, then its body.
    void WriteTag(const TAG& tag);

    // Appends END, finishes the zlib stream, writes the FileLength and closes the file. S_OK, or
    // the first write failure met since Create (the file is then incomplete). Nothing without a
    // file (S_FALSE).
    HRESULT Close();

    // The uncompressed length so far, as the header will state it.
    uint32_t FileLength() const { return m_nFileLength; }
    // S_OK, or the first write failure met so far.
    HRESULT WriteError() const { return m_sink.Failure(); }
    // The first write failure, once: S_OK before it and every time after it was taken.
    HRESULT TakeNewFailure() { return m_sink.TakeNewFailure(); }

  private:
    FileSink m_sink;
    bool m_bCompressed = false;
    DeflateSink m_deflate;
    uint32_t m_nFileLength = 8;
};
