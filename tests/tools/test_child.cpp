// A program for the tests of the process runner: what it writes, to which stream and with which
// exit code is told by its arguments.
//   write N        N bytes of 'x' to standard output in one write
//   args           every argument after this one, each followed by a line feed, in one write
//   cwd            the current folder
//   stderr TEXT    TEXT to standard error
//   exit CODE      ends with CODE
//   flood          256 bytes at a time until a write fails (the reader has gone)
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
void writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::exit(99);
        done += size_t(n);
    }
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string what = argv[i];
        if (what == "write" && i + 1 < argc) {
            writeAll(1, std::string(size_t(std::atoi(argv[++i])), 'x'));
        } else if (what == "args") {
            std::string out;
            for (++i; i < argc; ++i)
                out += std::string(argv[i]) + "\n";
            writeAll(1, out);
        } else if (what == "cwd") {
            char buf[4096];
            if (!getcwd(buf, sizeof buf)) return 98;
            writeAll(1, buf);
        } else if (what == "stderr" && i + 1 < argc) {
            writeAll(2, argv[++i]);
        } else if (what == "exit" && i + 1 < argc) {
            return std::atoi(argv[++i]);
        } else if (what == "flood") {
            std::signal(SIGPIPE, SIG_DFL);
            const std::string block(256, 'f');
            for (;;)
                writeAll(1, block);
        } else {
            return 97;
        }
    }
    return 0;
}
