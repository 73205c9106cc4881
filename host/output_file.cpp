/*
 * Guards the file an export writes, so that a failed run leaves an existing target as it was.
 * Create decides between two ways: a regular or new target gets a temporary file beside it,
 * anything else that is not a folder is written directly. The writers then use WritePath, and
 * Commit syncs the temporary file and renames it over the target. Discard removes it otherwise,
 * also from the destructor; the lock and m_done keep the two from working on the same file at
 * once. SameFileClash is a separate check on the paths.
 */
#include "output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "file_names.h"

namespace {
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // A slash in first place means the root folder, where cutting before the slash would leave an
    // empty name.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomTag() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    // Both bounds are inclusive. sizeof counts the 62 characters and the closing zero, 63 in all,
    // so 61 is the last valid index.
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    std::string tag;
    for (int i = 0; i < 8; ++i)
        tag.push_back(kChars[pick(rd)]);
    return tag;
}
} // namespace

std::string SameFileClash(const NamedFile& output, const std::vector<NamedFile>& others) {
    struct stat out;
    // An output that does not exist yet can't be one of the inputs. stat follows symbolic links,
    // so the file behind a link is compared.
    if (output.path.empty() || stat(output.path.c_str(), &out) != 0) return {};
    for (const NamedFile& other : others) {
        struct stat in;
        if (other.path.empty() || stat(other.path.c_str(), &in) != 0) continue;
        if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return "the " + output.role + " '" + output.path + "' is the " + other.role + " '" + other.path +
                   "' (the same file): writing it would destroy what is read";
    }
    return {};
}

OutputFile::OutputFile(std::string target) : m_target(std::move(target)) {}

OutputFile::~OutputFile() {
    Discard();
    if (m_fifo >= 0) close(m_fifo);
}

bool OutputFile::Create(std::string* error) {
    m_resolved = m_target;
    struct stat st;
    const bool exists = stat(m_target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            *error = "the output '" + m_target + "' is a folder";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // The writer's open of a FIFO would wait for a reader for ever, out of the reach of a
            // stopping signal: one that nobody reads is refused now.
            if (S_ISFIFO(st.st_mode)) {
                // Opening a FIFO for writing with O_NONBLOCK fails with ENXIO when no reader has
                // it open, instead of waiting.
                const int fd = open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) {
                    *error =
                        "the output '" + m_target + "' is a FIFO" +
                        (errno == ENXIO ? " that nobody reads" : std::string(": ") + std::strerror(errno));
                    return false;
                }
                m_fifo = fd;
            }
            // From here on WritePath gives the target itself, and Commit and Discard have nothing
            // to rename or remove.
            m_direct = true;
            return true;
        }
        // Replace the file a link leads to, not the link.
        if (char* real = realpath(m_target.c_str(), nullptr)) {
            m_resolved = real;
            std::free(real);
        }
    }
    const std::string folder = folderOf(m_resolved), base = baseOf(m_resolved);
    const size_t dot = base.rfind('.');
    // A dot in first place marks a hidden file, not an extension: ".clip" is all stem.
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string extension = hasExtension ? base.substr(dot) : "";
    // The temporary name adds 15 bytes to the output's: a stem that would make it longer than a
    // folder entry can be is shortened (on a character boundary, so the name stays text).
    constexpr size_t kNameMax = 255, kAdded = 15;
    std::string stem = hasExtension ? base.substr(0, dot) : base;
    // The 15 bytes are the leading dot, the dash, 8 random characters and ".part". With ".flv" the
    // stem may keep 255 - 15 - 4 = 236 bytes. An extension too long to leave room for a stem is
    // left alone, and the open below then reports the error.
    if (stem.size() + extension.size() + kAdded > kNameMax && extension.size() + kAdded < kNameMax)
        stem = Utf8Prefix(stem, kNameMax - kAdded - extension.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The extension stays last: a writer may go by it.
        const std::string temp =
            (folder == "/" ? "" : folder) + "/." + stem + "-" + randomTag() + ".part" + extension;
        // O_EXCL makes the call fail rather than open a file that is already there, so a name
        // clash shows as EEXIST and the loop draws a new tag. Other errors would not go away with
        // another name and end it.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *error = "cannot create a file in the folder '" + folder + "' of the output '" + m_target +
                     "': " + std::strerror(errno);
            return false;
        }
        // A file that is replaced keeps its permissions.
        if (exists) (void)fchmod(fd, st.st_mode & 07777);
        close(fd);
        // The name is stored only once the file exists, so a Discard from another thread never
        // removes a file that this object did not create.
        std::lock_guard<std::mutex> g(m_lock);
        m_temp = temp;
        return true;
    }
    *error =
        "cannot find a free temporary name in the folder '" + folder + "' of the output '" + m_target + "'";
    return false;
}

bool OutputFile::Commit(std::string* error) {
    std::lock_guard<std::mutex> g(m_lock);
    // A repeated call succeeds without doing anything, as does one for a target written directly.
    if (m_direct || m_done) return true;
    if (m_temp.empty()) {
        *error = "no temporary file to finish '" + m_target + "' from";
        return false;
    }
    // fsync works on the file, not on the descriptor that wrote it, so a fresh read-only one will
    // do. The sync comes before the rename: otherwise a crash could leave the new name on
    // incomplete data.
    const int fd = open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    // Saved at once, because close may change errno.
    const int syncErr = errno;
    if (fd >= 0) close(fd);
    if (!synced) {
        *error = "cannot write '" + m_temp + "' to disk: " + std::strerror(syncErr);
        return false;
    }
    if (rename(m_temp.c_str(), m_resolved.c_str()) != 0) {
        *error = "cannot put the finished export in place of '" + m_target + "': " + std::strerror(errno);
        return false;
    }
    // The temporary name is gone after the rename, so Discard must not touch it any more. Syncing
    // the folder makes the rename itself durable; a failure there is not reported, since the file
    // is already in place.
    m_done = true;
    const int dir = open(folderOf(m_resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)fsync(dir);
        close(dir);
    }
    return true;
}

void OutputFile::Discard() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_done || m_temp.empty()) return;
    unlink(m_temp.c_str());
    m_temp.clear();
}
