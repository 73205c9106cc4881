// A folder of the export's own inside the temporary folder, made exclusively and removed with
// everything in it on every way out. The process's temporary folder (TMPDIR) points into it, so
// that the library's temporary files and those of any program it starts land there too.
#pragma once
#include <mutex>
#include <string>

class HostTempFolder {
  public:
    HostTempFolder() = default;
    ~HostTempFolder();
    HostTempFolder(const HostTempFolder&) = delete;
    HostTempFolder& operator=(const HostTempFolder&) = delete;

    // Makes the folder (mode 0700) in $TMPDIR, else /tmp, and points TMPDIR at it; call before
    // any other thread starts. False with a message naming the temporary folder.
    bool Create(std::string* error);
    // The folder with its trailing '/'; empty before Create.
    const std::string& Path() const { return m_path; }
    // Removes the folder and its content; safe from any thread, and again.
    void Remove();

  private:
    std::string m_path;
    std::mutex m_lock;
};
