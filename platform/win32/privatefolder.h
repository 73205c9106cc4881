// A folder of the process's own in the user's temporary folder: created with mkdtemp (mode 0700,
// a name nobody can take first), removed with everything in it when the object ends.
#pragma once
#include <string>

class PrivateTempFolder {
  public:
    // prefix starts the folder's name (prefix + "-" + six random characters); parent, when
    // empty, is the user's temporary folder (GetTempPathW).
    explicit PrivateTempFolder(const std::string& prefix, const std::string& parent = {});
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    bool Created() const { return !m_path.empty(); }
    // The folder's path without a trailing separator; empty when it could not be made.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// The user's temporary folder as GetTempPathW gives it, in UTF-8, with its trailing '/'.
std::string TempFolderPath();
