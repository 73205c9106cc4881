// ATL's temporary file: a uniquely named file, open for reading and writing, that goes when the
// object ends. Here it is created exclusively (O_EXCL, mode 0600, no link followed) inside a
// private folder of its own (mkdtemp) in the user's temporary folder, and its descriptor is
// not inherited by children unless a caller hands it to one explicitly.
#pragma once
#include <memory>
#include <string>

#include "win32/hresult.h"

class PrivateTempFolder;

class CAtlTemporaryFile {
  public:
    CAtlTemporaryFile();
    ~CAtlTemporaryFile();
    CAtlTemporaryFile(const CAtlTemporaryFile&) = delete;
    CAtlTemporaryFile& operator=(const CAtlTemporaryFile&) = delete;

    // Makes the file; the folder's name starts with prefix. pszDir names the parent folder
    // (NULL: the user's temporary folder). S_OK, or the failure as an HRESULT.
    HRESULT Create(LPCWSTR pszDir = nullptr, const char* prefix = "TFR");
    // Closes and deletes the file and its folder; nothing when there is none.
    HRESULT Close();

    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    // Up to maxBytes from the end of what the file holds now.
    std::string ReadTail(size_t maxBytes) const;

  private:
    std::unique_ptr<PrivateTempFolder> m_folder;
    std::string m_path;
    int m_fd = -1;
};
