#include "zembrik/zembrik.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "mfc/cstring.h"
#include "win32/privatefolder.h"
#include "zembrik/dvd_author.h"
#include "zembrik/iso_image_file.h"

namespace {
void Report(const std::string& why) {
    std::fprintf(stderr, "zembrik: %s\n", why.c_str());
}
} // namespace

int IsoBuild(const wchar_t* mpegPath, const wchar_t* appFolder, const wchar_t* isoPath, DWORD) {
    if (!mpegPath || !*mpegPath || !isoPath || !*isoPath) return 0;
    const std::string mpeg = CStringW(mpegPath).ToUtf8(), iso = CStringW(isoPath).ToUtf8();
    struct stat st {};
    if (lstat(iso.c_str(), &st) == 0) {
        Report("something is already at " + iso);
        return 0;
    }
    char resolved[PATH_MAX];
    if (!realpath(mpeg.c_str(), resolved)) {
        Report("no MPEG file at " + mpeg);
        return 0;
    }
    PrivateTempFolder work("zembrik");
    if (!work.Created()) {
        Report("cannot make a work folder in " + TempFolderPath());
        return 0;
    }
    // dvdauthor reads the MPEG under a name of ours, so nothing in the caller's path (a leading
    // '-', a trailing '|') can change what it does.
    const std::string title = work.File("title.mpg");
    if (symlink(resolved, title.c_str()) != 0) {
        Report("cannot link the MPEG into the work folder");
        return 0;
    }
    std::string why;
    const std::string disc = work.File("disc");
    if (!AuthorDvdVideo(title, disc, appFolder ? CStringW(appFolder).ToUtf8() : std::string(), &why) ||
        !WriteIsoImageOfFolder(disc, "DVD_VIDEO", iso, &why)) {
        Report(why);
        return 0;
    }
    return 1;
}
