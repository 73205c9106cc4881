/*
 * Burns an ISO image to a disc through libburn and tells whether the first drive can take one.
 * Both entry points open a BurnSession, which holds a process-wide lock from library start to
 * shutdown, and grab one drive: the file named by ORVANTIS_BURNER, else a scanned device.
 * IsoBurnEx then wraps the image file as one data track, starts the write and polls until the
 * drive is idle before asking for the outcome. Failures come back as -1 or 1.
 */
#include "quarrow/quarrow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <libburn/libburn.h>

#include "mfc/cstring.h"
#include "win32/childstop.h"

using namespace burn;

namespace {

const char kPseudoPrefix[] = "stdio:";

void Report(const std::string& why) {
    std::fprintf(stderr, "quarrow: %s\n", why.c_str());
}

// The pseudo-drive's address from ORVANTIS_BURNER; empty when the variable is not set. false
// when it is set but names no file.
bool PseudoDriveAddress(std::string* address) {
    address->clear();
    const char* env = std::getenv("ORVANTIS_BURNER");
    if (!env || !*env) return true;
    const std::string value(env);
    // sizeof counts the closing NUL, so the prefix is 6 characters long; a bare stdio: is refused
    // and stdio:x passes.
    if (value.rfind(kPseudoPrefix, 0) != 0 || value.size() == sizeof kPseudoPrefix - 1) {
        Report("ORVANTIS_BURNER must be stdio:FILE, not '" + value + "'");
        return false;
    }
    *address = value;
    return true;
}

// One libburn session: the library from initialisation to shutdown, with one grabbed drive.
class BurnSession {
  public:
    // libburn is one library state per process, started and shut down by each session: one
    // session at a time.
    BurnSession() : m_lock(Mutex()) {
        m_ok = burn_initialize() != 0;
        if (m_ok)
            burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("SORRY"),
                                     const_cast<char*>("quarrow: "));
    }
    ~BurnSession() {
        // The drive pointer comes from m_infos, and both belong to the library, so the order is
        // drive, list, then library.
        if (m_drive) burn_drive_release(m_drive, 0);
        if (m_infos) burn_drive_info_free(m_infos);
        if (m_ok) burn_finish();
    }
    BurnSession(const BurnSession&) = delete;
    BurnSession& operator=(const BurnSession&) = delete;

    // Grabs the device: the pseudo-drive of ORVANTIS_BURNER, or drive number device of a scan.
    bool Grab(int device) {
        if (!m_ok || device < 0) return false;
        std::string address;
        if (!PseudoDriveAddress(&address)) return false;
        if (!address.empty()) {
            if (device != 0) return false;
            if (burn_drive_scan_and_grab(&m_infos, address.data(), 1) != 1) return false;
            m_drive = m_infos[0].drive;
            return true;
        }
        unsigned int count = 0;
        int scanned;
        // burn_drive_scan returns 0 while the scan is still running and a negative number when it
        // failed.
        while ((scanned = burn_drive_scan(&m_infos, &count)) == 0) {
        }
        if (scanned < 0 || unsigned(device) >= count) return false;
        // Keep only the drive asked for, and grab it.
        for (unsigned int i = 0; i < count; ++i)
            if (int(i) != device) burn_drive_info_forget(&m_infos[i], 0);
        if (burn_drive_grab(m_infos[device].drive, 1) != 1) return false;
        m_drive = m_infos[device].drive;
        return true;
    }

    burn_drive* Drive() const { return m_drive; }

  private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    // Declared first, so it is taken before burn_initialize; members go after the destructor body,
    // so it is let go only after burn_finish.
    std::lock_guard<std::mutex> m_lock;
    bool m_ok = false;
    burn_drive_info* m_infos = nullptr;
    burn_drive* m_drive = nullptr;
};

bool Writable(burn_drive* drive) {
    // Role 2 is a random-access stdio drive such as a plain file, which can be overwritten, so a
    // full one still counts. A full disc in a real drive does not.
    const burn_disc_status status = burn_disc_get_status(drive);
    return status == BURN_DISC_BLANK || status == BURN_DISC_APPENDABLE ||
           (status == BURN_DISC_FULL && burn_drive_get_drive_role(drive) == 2);
}

// A stop of the process (win32/childstop.h) cancels the burn; the drive then reports that it did
// not write well.
void WaitUntilIdle(burn_drive* drive) {
    // The cancel is sent once; polling goes on after it, because the drive must be idle before it
    // is released.
    bool cancelled = false;
    auto cancelOnStop = [&] {
        if (cancelled || !ChildProcessStopRequested()) return;
        cancelled = true;
        Report("the burn is cancelled");
        burn_drive_cancel(drive);
    };
    while (burn_drive_get_status(drive, nullptr) == BURN_DRIVE_SPAWNING) {
        cancelOnStop();
        usleep(10000);
    }
    while (burn_drive_get_status(drive, nullptr) != BURN_DRIVE_IDLE) {
        cancelOnStop();
        usleep(100000);
    }
}

struct Disc {
    burn_disc* disc = burn_disc_create();
    burn_session* session = burn_session_create();
    burn_track* track = burn_track_create();
    // Adding a track or session takes a further reference in libburn, so these calls drop only
    // this object's own.
    ~Disc() {
        if (track) burn_track_free(track);
        if (session) burn_session_free(session);
        if (disc) burn_disc_free(disc);
    }
};

// A pseudo-drive's file may have held a longer image before: the disc is what was burnt.
void TrimPseudoDisc(off_t imageSize) {
    std::string address;
    if (!PseudoDriveAddress(&address) || address.empty()) return;
    const std::string file = address.substr(sizeof kPseudoPrefix - 1);
    struct stat st {};
    // Only a longer regular file is cut: after a 700 MB image, one of 300 MB leaves 300 MB. A
    // failed cut is reported, but the burn still counts as done.
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > imageSize)
        if (truncate(file.c_str(), imageSize) != 0) Report("cannot trim " + file);
}

} // namespace

int QueryDevices(DWORD* pDeviceInfo) {
    BurnSession session;
    if (!session.Grab(0)) return -1;
    int profile = 0;
    char name[80] = {};
    if (burn_disc_get_profile(session.Drive(), &profile, name) != 1) profile = 0;
    // Stored before the disc is judged, so the caller gets the profile even when an unwritable
    // disc gives -1. After a failed grab *pDeviceInfo is untouched.
    if (pDeviceInfo) *pDeviceInfo = DWORD(profile);
    if (!Writable(session.Drive())) {
        Report("the drive holds no writable disc");
        return -1;
    }
    return 0;
}

int IsoBurnEx(int device, const wchar_t* isoPath) {
    if (!isoPath || !*isoPath) return 1;
    const std::string iso = CStringW(isoPath).ToUtf8();
    struct stat st {};
    if (stat(iso.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        Report("no image at " + iso);
        return 1;
    }
    if (ChildProcessStopRequested()) {
        Report("the process is stopping: nothing is burnt");
        return 1;
    }
    BurnSession session;
    if (!session.Grab(device) || !Writable(session.Drive())) {
        Report("the device cannot be used");
        return 1;
    }
    // Declared after session, so it is freed before the library shuts down.
    Disc disc;
    if (!disc.disc || !disc.session || !disc.track) return 1;
    // The flag 1 pads the last sector with zeros: an image of 5000 bytes takes three sectors of
    // 2048.
    burn_track_define_data(disc.track, 0, 0, 1, BURN_MODE1);
    burn_source* source = burn_file_source_new(iso.c_str(), nullptr);
    if (!source) {
        Report("cannot read " + iso);
        return 1;
    }
    const burn_source_status set = burn_track_set_source(disc.track, source);
    // A track that accepted the source holds its own reference, so this one goes in either case.
    burn_source_free(source);
    if (set != BURN_SOURCE_OK || burn_session_add_track(disc.session, disc.track, BURN_POS_END) != 1 ||
        burn_disc_add_session(disc.disc, disc.session, BURN_POS_END) != 1)
        return 1;

    burn_write_opts* opts = burn_write_opts_new(session.Drive());
    if (!opts) return 1;
    burn_write_opts_set_perform_opc(opts, 0);
    burn_write_opts_set_multi(opts, 0);
    burn_write_opts_set_underrun_proof(opts, 1);
    char reasons[BURN_REASONS_LEN] = {};
    if (burn_write_opts_auto_write_type(opts, disc.disc, reasons, 0) == BURN_WRITE_NONE) {
        Report(std::string("no way to write this disc: ") + reasons);
        burn_write_opts_free(opts);
        return 1;
    }
    // The write runs in a libburn thread that keeps its own reference to opts, so they can be
    // freed at once.
    burn_disc_write(opts, disc.disc);
    burn_write_opts_free(opts);
    WaitUntilIdle(session.Drive());
    if (!burn_drive_wrote_well(session.Drive())) {
        Report("the burn failed");
        return 1;
    }
    TrimPseudoDisc(st.st_size);
    return 0;
}
