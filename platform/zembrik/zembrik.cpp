/*
 * Checks the two paths, links the MPEG into a private work folder under a fixed name, has the DVD
 * folder authored there and writes the image from it to isoPath. Each step runs only if the one
 * before it succeeded. Failures after the argument check are logged with their line before 0 is
 * returned.
 */
#include "zembrik/zembrik.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "mfc/cstring.h"
#include "velisk/platform_log.h"
#include "win32/privatefolder.h"
#include "zembrik/dvd_author.h"
#include "zembrik/dvd_video_image.h"

namespace {
constexpr const char* kSource = "platform/zembrik/zembrik.cpp";

void Report(const std::string& why, int line) {
    Platform_Log(2, "Zembrik: " + why, kSource, line);
}
} // namespace

int IsoBuild(const wchar_t* mpegPath, const wchar_t* appFolder, const wchar_t* isoPath, DWORD) {
    if (!mpegPath || !*mpegPath || !isoPath || !*isoPath) return 0;
    const std::string mpeg = CStringW(mpegPath).ToUtf8(), iso = CStringW(isoPath).ToUtf8();
    struct stat st {};
    // lstat rather than stat, so that a dangling symbolic link at isoPath also counts as something
    // there.
    if (lstat(iso.c_str(), &st) == 0) {
        Report("something is already at " + iso, __LINE__);
        return 0;
    }
    char resolved[PATH_MAX];
    if (!realpath(mpeg.c_str(), resolved)) {
        Report("no MPEG file at " + mpeg, __LINE__);
        return 0;
    }
    PrivateTempFolder work("zembrik");
    if (!work.Created()) {
        Report("cannot make a work folder in " + TempFolderPath(), __LINE__);
        return 0;
    }
    // dvdauthor reads the MPEG under a name of ours, so nothing in the caller's path (a leading
    // '-', a trailing '|') can change what it does.
    const std::string title = work.File("title.mpg");
    // The target must be the absolute path from realpath: a relative one would be resolved from
    // the work folder.
    if (symlink(resolved, title.c_str()) != 0) {
        Report("cannot link the MPEG into the work folder", __LINE__);
        return 0;
    }
    std::string why;
    const std::string disc = work.File("disc");
    const std::string programs = appFolder ? CStringW(appFolder).ToUtf8() : std::string();
    if (!AuthorDvdVideo(title, disc, programs, &why) ||
        !WriteDvdVideoImage(disc, "DVD_VIDEO", iso, programs, &why)) {
        Report(why, __LINE__);
        return 0;
    }
    return 1;
}
