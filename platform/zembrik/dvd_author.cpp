#include "zembrik/dvd_author.h"

#include <cstring>
#include <fstream>

#include "zembrik/dvd_tool.h"

namespace {

// A path that no option parser can take for an option.
std::string PlainPath(const std::string& path) {
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

bool RunDvdAuthor(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& programFolder, std::string* why) {
    ChildProcessOptions options;
    options.environment = env;
    options.firstFolder = programFolder;
    return RunDvdTool(argv, options, why);
}

} // namespace

std::string TvSystemOfTitleSetIfo(const std::string& ifoPath) {
    std::ifstream in(ifoPath, std::ios::binary);
    char head[12] = {};
    unsigned char attributes = 0;
    if (!in.read(head, sizeof head) || std::memcmp(head, "DVDVIDEO-VTS", 12) != 0) return {};
    // The video attributes of the title set's titles: bits 5 and 4 of their first byte hold the
    // TV system (0 NTSC, 1 PAL).
    if (!in.seekg(0x200) || !in.read(reinterpret_cast<char*>(&attributes), 1)) return {};
    switch ((attributes >> 4) & 3) {
    case 0:
        return "NTSC";
    case 1:
        return "PAL";
    default:
        return {};
    }
}

bool AuthorDvdVideo(const std::string& mpegPath, const std::string& outputFolder,
                    const std::string& programFolder, std::string* why) {
    const std::string out = PlainPath(outputFolder);
    // The title: dvdauthor takes the TV system from the stream.
    if (!RunDvdAuthor({"dvdauthor", "-o", out, "-t", PlainPath(mpegPath)}, {}, programFolder, why))
        return false;
    // The table of contents needs the TV system named: the one the title set got.
    const std::string tv = TvSystemOfTitleSetIfo(outputFolder + "/VIDEO_TS/VTS_01_0.IFO");
    if (tv.empty()) {
        *why = "dvdauthor made no title set";
        return false;
    }
    return RunDvdAuthor({"dvdauthor", "-o", out, "-T"}, {"VIDEO_FORMAT=" + tv}, programFolder, why);
}
