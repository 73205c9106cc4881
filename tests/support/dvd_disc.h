// A DVD-Video disc image as DVD players see it: libdvdread opens it through its UDF file system
// and reads its IFO files, and libdvdnav plays a title from the first block to the end.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the disc's tables say of its titles and of its first title.
struct DvdTitleInfo {
    int titles = 0;
    int chapters = 0;     // of title 1
    long frames = 0;      // title 1's playback time in frames
    double seconds = 0;   // the same in seconds
    double frameRate = 0; // of that time: 25 or 29.97
    int width = 0, height = 0;
    std::string tvSystem;           // "PAL", "NTSC"
    std::vector<std::string> audio; // "ac3", "mpeg1", "mpeg2", "lpcm", "dts", "sdds"
};

// Opens the image with libdvdread. Empty (with *error set) when it cannot be opened or has no
// readable video manager or title set.
std::optional<DvdTitleInfo> ReadDvdTitleInfo(const std::string& image, std::string* error);

// A file of the disc as its UDF file system places it.
struct UdfExtent {
    uint32_t sector = 0;
    uint32_t bytes = 0;
};
// The extent of path ("/VIDEO_TS/VTS_01_1.VOB") in the UDF file system; empty when not found.
std::optional<UdfExtent> FindUdfFile(const std::string& image, const std::string& path);

// The disc sectors where the video manager's and the first title set's tables place their
// parts, given the sector where VIDEO_TS.IFO starts: a player seeks to these, not to file names.
struct DvdDeclaredLayout {
    uint32_t managerLast = 0;    // the manager's last sector (the end of VIDEO_TS.BUP)
    uint32_t titleSetFirst = 0;  // where VTS_01_0.IFO starts
    uint32_t titleVobsFirst = 0; // where VTS_01_1.VOB starts
    uint32_t titleSetLast = 0;   // the end of VTS_01_0.BUP
};
// Empty (with *error) when the tables cannot be read.
std::optional<DvdDeclaredLayout> ReadDvdDeclaredLayout(const std::string& image, uint32_t managerFirst,
                                                       std::string* error);

// Where libdvdnav starts: where a player starts when the disc is put in (the video manager's
// first-play program chain), or title 1 chosen at once.
enum class DvdStart { FirstPlay, Title1 };

// Plays the disc with libdvdnav until the navigator stops, and returns the MPEG program stream
// it delivered. Empty (with *error) when it cannot be played to an end.
std::optional<std::string> PlayDvd(const std::string& image, DvdStart start, std::string* error);
