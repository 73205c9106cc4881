// The private folder of one GIF export, where its one-frame temporary files are kept: made
// exclusively inside the temporary folder (a fresh name, readable and writable by its owner
// only), so that no file or link that is already there, and no other user, can stand in the
// place of a frame; removed when the export ends, on every path.
#pragma once
#include <string>

#include "win32/hresult.h"

class GifTempFolder {
  public:
    GifTempFolder() = default;
    ~GifTempFolder();
    GifTempFolder(const GifTempFolder&) = delete;
    GifTempFolder& operator=(const GifTempFolder&) = delete;

    // Makes a new folder "gifac-" and six random characters in parent (which ends in a
    // separator), after removing the one made before. S_OK, or the failure (the parent missing,
    // no access, a full disk...), with no folder.
    HRESULT Create(const std::wstring& parent);
    // The folder with its trailing separator; empty when there is none.
    const std::wstring& Path() const { return m_path; }
    // Removes the folder once its files are deleted; a file in it that is not the export's keeps
    // it (and is left alone).
    void Remove();

  private:
    std::wstring m_path;
};
