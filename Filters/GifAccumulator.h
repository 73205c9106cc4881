// The frames of an animated GIF export, collected on disk as they come and assembled at the end.
// Each frame is stored at once as a one-frame GIF in a private folder of the export's own inside
// the temporary folder (GifTempFolder), named "gifac-", the process id, "-", the export's
// sequence number, "-", the frame number and ".gif"; at the end the frames are read back and
// written as one animation with their delays and a local colour table each. The temporary files
// are created only where nothing is yet (never through an existing file or link; a file that is
// there fails with ERROR_FILE_EXISTS) and deleted with their folder when the export ends, also
// when it ends without its end of stream.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Filters/GifTempFolder.h"
#include "win32/hresult.h"

struct GifFrameRecord {
    std::wstring frameNumber; // decimal, from 1
    int delayMs;
    bool stored; // the temporary file is ours and holds the frame
};

class GifAccumulator {
  public:
    GifAccumulator() = default;
    GifAccumulator(const GifAccumulator&) = delete;
    GifAccumulator& operator=(const GifAccumulator&) = delete;
    // Deletes the temporary files of an export that did not end.
    virtual ~GifAccumulator();

    // Starts a new animation of width x height frames under a fresh name stem in a fresh private
    // folder; the temporary files and folder of an earlier one are deleted. A failure when the
    // temporary folder is missing or too long or the private folder cannot be made (kept, and
    // returned by WriteAnimation), or for a size below 1; the accumulator is then inactive.
    HRESULT Begin(int width, int height);
    std::wstring FramePath(const std::wstring& frameNumber) const;
    // Stores one frame: height rows of stride indices, the palette's count colours (0x00RRGGBB,
    // no palette when null). Nothing is written while inactive; a frame that cannot be stored
    // keeps its record and number but is left out of the animation. S_OK or the failure.
    HRESULT AddFrame(int delayMs, const BYTE* indices, int stride, const uint32_t* palette, DWORD count);
    // The delay of the last frame added, known once the next frame comes (nothing without one).
    void SetLastDelay(int delayMs);
    // Leaves the last frame added out of the animation: its record goes and its file is deleted.
    void DropLastFrame();
    // Writes the frames stored so far to path (replacing a file there), delays in hundredths of
    // a second. S_OK only when every frame went in and the file was written whole; otherwise the
    // first failure, of a frame or of the file (E_FAIL for an animation with no frame).
    HRESULT WriteAnimation(const wchar_t* path);
    void DeleteTempFiles();
    // Deletes the temporary files and their folder and returns to the inactive state.
    int Reset();

    bool IsActive() const { return m_active; }
    const std::vector<GifFrameRecord>& Records() const { return m_records; }
    const std::wstring& Stem() const { return m_stem; }
    // The private folder of the frames, with its trailing separator; empty while inactive.
    const std::wstring& Folder() const { return m_folder.Path(); }

  private:
    bool m_active = false;
    int m_width = 0;
    int m_height = 0;
    std::wstring m_tempFolder;
    std::wstring m_stem;
    std::vector<GifFrameRecord> m_records;
    HRESULT m_hrFrames = S_OK; // the first failure that lost frames (a frame or the folder)
    GifTempFolder m_folder;    // last: removed after the destructor has deleted its files
};
