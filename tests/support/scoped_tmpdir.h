// Points the temporary folder (TMPDIR) at a private folder for the life of the object, and lists
// what is left in it.
#pragma once
#include <string>
#include <vector>

#include "support/temp_folder.h"

class ScopedTmpDir {
  public:
    ScopedTmpDir();
    ~ScopedTmpDir();
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;
    const std::string& path() const { return m_folder.path(); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;
    // The names of the files in the folder and in the folders inside it, sorted.
    std::vector<std::string> FileNames() const;

  private:
    TempFolder m_folder;
    bool m_had = false;
    std::string m_old;
};
