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

  private:
    TempFolder m_folder;
    bool m_had = false;
    std::string m_old;
};
