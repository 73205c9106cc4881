/*
 * Opens a path without blocking, checks what was opened, and only then wraps the descriptor in a
 * stdio stream. Each failure fills error and returns null with the descriptor closed.
 */
#include "input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* OpenInputFile(const std::string& path, const std::string& kind, std::string* error) {
    // Without O_NONBLOCK, opening a FIFO that nobody writes to would wait for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open " + kind + " file '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    // Asks about the open descriptor, not the path, so the answer holds for the very file that
    // will be read even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        *error = "cannot open " + kind + " file '" + path + "': " + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            *error = "'" + path + "' is a folder, not " + (kind == "audio" ? "an " : "a ") + kind + " file";
        else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            *error = "'" + path + "' is not a regular file (a pipe or a device): the " + kind +
                     " is read from a file, whose size tells how much it holds";
        else
            *error = "'" + path + "' is not a regular file";
        close(fd);
        return nullptr;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    // Until fdopen succeeds the descriptor must be closed here; afterwards the caller's fclose
    // closes it too.
    if (!f) {
        *error = "cannot open " + kind + " file '" + path + "': " + std::strerror(errno);
        close(fd);
    }
    return f;
}
