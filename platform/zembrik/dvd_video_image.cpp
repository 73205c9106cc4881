#include "zembrik/dvd_video_image.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "velisk/platform_log.h"
#include "zembrik/dvd_tool.h"

namespace {

constexpr off_t kSector = 2048;

// The created image file: removed unless the write is kept.
struct OutputFile {
    std::string path;
    int fd = -1;
    bool keep = false;
    ~OutputFile() {
        if (fd >= 0) close(fd);
        if (!keep && !path.empty()) unlink(path.c_str());
    }
};

} // namespace

bool WriteDvdVideoImage(const std::string& folder, const std::string& volumeId, const std::string& imagePath,
                        const std::string& programFolder, std::string* why) {
    // genisoimage gets the folder as an absolute path after "--": no name of ours can be read as
    // an option or a graft point.
    char root[PATH_MAX];
    if (!realpath(folder.c_str(), root)) {
        *why = "no folder at " + folder + ": " + Platform_ErrnoText(errno);
        return false;
    }
    OutputFile out;
    out.fd = open(imagePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out.fd < 0) {
        *why = "cannot create " + imagePath + ": " + Platform_ErrnoText(errno);
        return false;
    }
    out.path = imagePath;

    // The image goes to genisoimage's standard output, the file created above, so that the
    // image's name never reaches the program either.
    ChildProcessOptions options;
    options.stdoutFd = out.fd;
    options.firstFolder = programFolder;
    if (!RunDvdTool({"genisoimage", "-quiet", "-dvd-video", "-udf", "-V", volumeId, "--", root}, options,
                    why))
        return false;

    // A whole image is whole sectors, with at least the volume descriptors after the system area.
    struct stat st {};
    if (fstat(out.fd, &st) != 0 || st.st_size < 17 * kSector || st.st_size % kSector != 0) {
        *why = "genisoimage wrote no whole image to " + imagePath;
        return false;
    }
    // The descriptor is closed whether or not the sync worked; the first failure is the cause.
    const bool synced = fsync(out.fd) == 0;
    int err = synced ? 0 : errno;
    if (close(out.fd) != 0 && synced) err = errno;
    out.fd = -1;
    if (err != 0) {
        *why = "cannot write " + imagePath + ": " + Platform_ErrnoText(err);
        return false;
    }
    out.keep = true;
    return true;
}
