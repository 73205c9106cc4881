/*
 * Reads a DVD image's tables with libdvdread and plays the image with libdvdnav. ReadDvdTitleInfo
 * and ReadDvdDeclaredLayout both start from OpenTables, which opens the disc, then the video
 * manager, then the title set the manager names for title 1. FindUdfFile needs only the open disc,
 * and PlayDvd runs libdvdnav's event loop on a handle of its own. Failure is an empty optional,
 * with the reason in *error where the function takes one.
 */
#include "support/dvd_disc.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>
#include <dvdread/ifo_read.h>

#include <memory>

namespace {

struct DvdCloser {
    void operator()(dvd_reader_t* dvd) const { DVDClose(dvd); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
struct NavCloser {
    void operator()(dvdnav_t* nav) const { dvdnav_close(nav); }
};
using Dvd = std::unique_ptr<dvd_reader_t, DvdCloser>;
using Ifo = std::unique_ptr<ifo_handle_t, IfoCloser>;
using Nav = std::unique_ptr<dvdnav_t, NavCloser>;

// Two decimal digits packed in one byte, the tens in the high half: 0x59 gives 5 * 10 + 9 = 59.
int Bcd(uint8_t v) {
    return (v >> 4) * 10 + (v & 0x0f);
}

// The video manager and the title set of title 1, or empty with the reason.
struct Tables {
    // Declared first and so destroyed last: the IFO handles must be closed while the reader they
    // came from is still open.
    Dvd dvd;
    Ifo manager, titleSet;
};
bool OpenTables(const std::string& image, Tables* t, std::string* error) {
    t->dvd.reset(DVDOpen(image.c_str()));
    if (!t->dvd) {
        *error = "libdvdread cannot open " + image;
        return false;
    }
    // ifoOpen takes 0 for the video manager; title sets are numbered from 1.
    t->manager.reset(ifoOpen(t->dvd.get(), 0));
    if (!t->manager || !t->manager->tt_srpt || t->manager->tt_srpt->nr_of_srpts < 1) {
        *error = "libdvdread finds no video manager with a title";
        return false;
    }
    t->titleSet.reset(ifoOpen(t->dvd.get(), t->manager->tt_srpt->title[0].title_set_nr));
    // The callers dereference these three tables without a test of their own, so a title set
    // lacking one of them has to be refused here.
    if (!t->titleSet || !t->titleSet->vtsi_mat || !t->titleSet->vts_ptt_srpt || !t->titleSet->vts_pgcit) {
        *error = "libdvdread cannot read the first title's title set";
        return false;
    }
    return true;
}

const char* AudioFormatName(unsigned format) {
    switch (format) {
    case 0:
        return "ac3";
    case 2:
        return "mpeg1";
    case 3:
        return "mpeg2";
    case 4:
        return "lpcm";
    case 6:
        return "dts";
    case 7:
        return "sdds";
    default:
        return "unknown";
    }
}

} // namespace

std::optional<DvdTitleInfo> ReadDvdTitleInfo(const std::string& image, std::string* error) {
    Tables t;
    if (!OpenTables(image, &t, error)) return std::nullopt;
    DvdTitleInfo info;
    const title_info_t& title = t.manager->tt_srpt->title[0];
    info.titles = t.manager->tt_srpt->nr_of_srpts;
    info.chapters = title.nr_of_ptts;

    const vts_ptt_srpt_t* ptts = t.titleSet->vts_ptt_srpt;
    // vts_ttn is the title's number within its own title set, counted from 1, and need not equal
    // its number on the disc. It comes from the image, so it is checked before it serves as an
    // index.
    if (title.vts_ttn < 1 || title.vts_ttn > ptts->nr_of_srpts ||
        ptts->title[title.vts_ttn - 1].nr_of_ptts < 1) {
        *error = "the title set has no chapter of title 1";
        return std::nullopt;
    }
    // The program chain of the first chapter stands for the whole title. Its number also counts
    // from 1, hence the pgcn - 1 below.
    const int pgcn = ptts->title[title.vts_ttn - 1].ptt[0].pgcn;
    if (pgcn < 1 || pgcn > t.titleSet->vts_pgcit->nr_of_pgci_srp) {
        *error = "title 1's program chain is missing";
        return std::nullopt;
    }
    const dvd_time_t& time = t.titleSet->vts_pgcit->pgci_srp[pgcn - 1].pgc->playback_time;
    // A time code: hours, minutes, seconds and frames at 25 or (nominally) 30 a second, the two
    // high bits of the frame byte telling which (1: 25, 3: 29.97).
    const int rate = time.frame_u >> 6;
    if (rate != 1 && rate != 3) {
        *error = "title 1's playback time has no frame rate";
        return std::nullopt;
    }
    info.frameRate = rate == 1 ? 25.0 : 30000.0 / 1001;
    const long wholeSeconds = Bcd(time.hour) * 3600L + Bcd(time.minute) * 60L + Bcd(time.second);
    // The time code counts 30 frames to a second even at 29.97, so the frame total comes first and
    // real seconds follow from it: ten minutes are 600 * 30 = 18000 frames, or 600.6 seconds. The
    // mask removes the rate bits: a frame byte of 0xD2 means rate 3 and frame 12.
    info.frames = wholeSeconds * (rate == 1 ? 25 : 30) + Bcd(time.frame_u & 0x3f);
    info.seconds = info.frames / info.frameRate;

    const vtsi_mat_t& mat = *t.titleSet->vtsi_mat;
    const video_attr_t& video = mat.vts_video_attr;
    const bool pal = video.video_format == 1;
    info.tvSystem = pal ? "PAL" : video.video_format == 0 ? "NTSC" : "other";
    // picture_size is a two-bit field, so it cannot run past the four widths. Sizes 2 and 3 are
    // both 352 wide, but only 3 halves the height, to 288 lines for PAL and 240 otherwise.
    static const int kWidths[] = {720, 704, 352, 352};
    info.width = kWidths[video.picture_size];
    info.height = (pal ? 576 : 480) / (video.picture_size == 3 ? 2 : 1);
    // The attribute table has eight entries, so a larger count in the image must not lead past its
    // end.
    for (int i = 0; i < mat.nr_of_vts_audio_streams && i < 8; ++i)
        info.audio.push_back(AudioFormatName(mat.vts_audio_attr[i].audio_format));
    return info;
}

std::optional<UdfExtent> FindUdfFile(const std::string& image, const std::string& path) {
    Dvd dvd(DVDOpen(image.c_str()));
    if (!dvd) return std::nullopt;
    UdfExtent extent;
    extent.sector = UDFFindFile(dvd.get(), path.c_str(), &extent.bytes);
    // UDFFindFile returns sector 0 for a file it cannot find.
    if (extent.sector == 0) return std::nullopt;
    return extent;
}

std::optional<DvdDeclaredLayout> ReadDvdDeclaredLayout(const std::string& image, uint32_t managerFirst,
                                                       std::string* error) {
    Tables t;
    if (!OpenTables(image, &t, error)) return std::nullopt;
    DvdDeclaredLayout layout;
    // The tables hold relative sectors: the manager's count from managerFirst, the title set's
    // from its own start. With managerFirst 300, title_set_sector 50 and vtstt_vobs 20, the title
    // set starts at 350 and its video at 370.
    layout.managerLast = managerFirst + t.manager->vmgi_mat->vmg_last_sector;
    layout.titleSetFirst = managerFirst + t.manager->tt_srpt->title[0].title_set_sector;
    layout.titleVobsFirst = layout.titleSetFirst + t.titleSet->vtsi_mat->vtstt_vobs;
    layout.titleSetLast = layout.titleSetFirst + t.titleSet->vtsi_mat->vts_last_sector;
    return layout;
}

std::optional<std::string> PlayDvd(const std::string& image, DvdStart start, std::string* error) {
    dvdnav_t* opened = nullptr;
    if (dvdnav_open(&opened, image.c_str()) != DVDNAV_STATUS_OK) {
        *error = "libdvdnav cannot open " + image;
        return std::nullopt;
    }
    // Ownership passes to nav at once, so every return below closes the handle.
    Nav nav(opened);
    // Only Title1 makes a jump; FirstPlay leaves the navigator where opening the disc put it.
    if (dvdnav_set_PGC_positioning_flag(nav.get(), 1) != DVDNAV_STATUS_OK ||
        (start == DvdStart::Title1 && dvdnav_title_play(nav.get(), 1) != DVDNAV_STATUS_OK)) {
        *error = std::string("libdvdnav cannot play title 1: ") + dvdnav_err_to_string(nav.get());
        return std::nullopt;
    }
    // A disc that never stops (a title that loops) would play for ever: no disc of ours has as
    // many blocks as this.
    constexpr size_t kMostBlocks = 1u << 20;
    std::string stream;
    uint8_t block[DVD_VIDEO_LB_LEN];
    // Each event uses up a pass, whether or not it brings data. If all were 2048-byte blocks, the
    // bound would be 2 GiB of stream.
    for (size_t n = 0; n < kMostBlocks; ++n) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(nav.get(), block, &event, &length) != DVDNAV_STATUS_OK) {
            *error = std::string("libdvdnav cannot read on: ") + dvdnav_err_to_string(nav.get());
            return std::nullopt;
        }
        switch (event) {
        case DVDNAV_BLOCK_OK:
        // Navigation packs are part of the program stream, so they are kept in their place among
        // the other blocks.
        case DVDNAV_NAV_PACKET:
            stream.append(reinterpret_cast<const char*>(block), size_t(length));
            break;
        // A still or a wait holds the navigator until it is told to go on. Both are skipped at
        // once, as nothing is shown here and a still may have no end.
        case DVDNAV_STILL_FRAME:
            dvdnav_still_skip(nav.get());
            break;
        case DVDNAV_WAIT:
            dvdnav_wait_skip(nav.get());
            break;
        case DVDNAV_STOP:
            return stream;
        default:
            break;
        }
    }
    *error = "libdvdnav never reached an end";
    return std::nullopt;
}
