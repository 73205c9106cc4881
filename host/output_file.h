// The file an export writes: never one of its own inputs, and written under a temporary name
// beside the target so that the target changes only when the export has succeeded.
#pragma once
#include <mutex>
#include <string>
#include <vector>

// A file the host reads or writes, with what it is for ("video input", "log file").
struct NamedFile {
    std::string role;
    std::string path;
};

// A message when output names the same file as one of others (compared as files, by device and
// inode, so through symbolic and hard links), else empty. Names that lead to no file never clash.
std::string SameFileClash(const NamedFile& output, const std::vector<NamedFile>& others);

// Target path -> temporary file beside it -> Commit() renames it over the target. Until then
// the target is untouched; without a Commit the destructor removes the temporary file.
class OutputFile {
  public:
    explicit OutputFile(std::string target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file (exclusively, in the target's folder, so that the rename stays
    // on one file system). False with a message that names the file or folder concerned.
    bool Create(std::string* error);
    const std::string& Target() const { return m_target; }
    // The name the writers are given: the temporary file, or the target itself when that is no
    // regular file (a device such as /dev/null, which cannot be replaced and needs no guard).
    const std::string& WritePath() const { return m_direct ? m_target : m_temp; }
    // Flushes the temporary file to disk and renames it over the target (a symbolic link as the
    // target stays, and the file it leads to is replaced). False with a message.
    bool Commit(std::string* error);
    // Removes the temporary file; nothing once committed. Safe from any thread.
    void Discard();

  private:
    std::string m_target;   // as given
    std::string m_resolved; // the file that is replaced: the target, through its links
    std::string m_temp;
    bool m_direct = false;
    bool m_done = false;
    // A FIFO as the target is held open for writing for the object's life: its reader then sees
    // the end only once the writer has opened and closed it too.
    int m_fifo = -1;
    std::mutex m_lock;
};
