/*
 * Runs one program to its end with standard error sent to a temporary file, and turns a failed
 * start or a non-zero exit into one sentence in *why.
 */
#include "zembrik/dvd_tool.h"

#include <cerrno>

#include "atl/atlfile.h"
#include "velisk/platform_log.h"

bool RunDvdTool(const std::vector<std::string>& argv, ChildProcessOptions options, std::string* why) {
    const std::string name = argv.empty() ? std::string() : argv[0];
    CAtlTemporaryFile errors;
    options.stderrFd = SUCCEEDED(errors.Create()) ? errors.Fd() : -1;
    ChildProcess child;
    if (!child.Start(argv, options)) {
        // Copied before the strings below are built, because the calls that build them may
        // overwrite errno.
        const int err = errno;
        if (err == ENOENT) {
            const std::string where = options.firstFolder.empty() ? "the host's folder" : options.firstFolder;
            *why = name + " is not installed: it is in neither " + where + " nor PATH";
        } else {
            *why = name + " cannot be started: " + Platform_ErrnoText(err);
        }
        return false;
    }
    const int code = child.Wait();
    if (code == 0) return true;
    *why = name + " failed (exit code " + std::to_string(code) + ")";
    for (const std::string& last : LastLines(errors.ReadTail(4096), 1))
        *why += ": " + last;
    return false;
}
