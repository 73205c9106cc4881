/*
 * Builds an image tree from a folder on disk, gives the files under /VIDEO_TS their sort weights,
 * and copies the resulting block stream into a newly created file. The order matters: libisofs is
 * initialised first, and the weights are set before the burn source is created, because the layout
 * is fixed then. Small owner structs release what was acquired on each early return, in reverse
 * order of declaration: the stream, then the file, the options and the image.
 */
#include "zembrik/iso_image_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#define LIBISOFS_WITHOUT_LIBBURN 1
#include <libisofs/libisofs.h>

#include "zembrik/dvd_video_order.h"

namespace {

// The start happens once per process; concurrent first callers wait in call_once, and a failed
// result is kept for later calls.
bool InitialiseLibisofs() {
    static int result = 0;
    static std::once_flag once;
    std::call_once(once, [] {
        // bit 0: leave the process's locale alone.
        result = iso_init_with_flag(1);
        // Nothing here fetches queued messages, so none are queued ("NEVER"); those of FAILURE and
        // above go to standard error.
        if (result > 0)
            iso_set_msgs_severities(const_cast<char*>("NEVER"), const_cast<char*>("FAILURE"),
                                    const_cast<char*>("zembrik: "));
    });
    return result > 0;
}

struct Image {
    IsoImage* image = nullptr;
    ~Image() {
        if (image) iso_image_unref(image);
    }
};
struct WriteOpts {
    IsoWriteOpts* opts = nullptr;
    ~WriteOpts() {
        if (opts) iso_write_opts_free(opts);
    }
};
struct Source {
    burn_source* src = nullptr;
    bool finished = false;
    ~Source() {
        if (!src) return;
        // cancel is part of the struct only from version 1 on, so the version is tested before the
        // pointer.
        if (!finished && src->version >= 1 && src->cancel) src->cancel(src);
        // free_data releases what the stream holds but not the struct itself, which is freed after
        // it.
        src->free_data(src);
        std::free(src);
    }
    int Read(unsigned char* buf, int size) {
        return src->read ? src->read(src, buf, size) : src->read_xt(src, buf, size);
    }
};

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

void SortDvdVideoFiles(IsoImage* image) {
    IsoNode* node = nullptr;
    if (iso_tree_path_to_node(image, "/VIDEO_TS", &node) != 1 || iso_node_get_type(node) != LIBISO_DIR)
        return;
    IsoDirIter* it = nullptr;
    if (iso_dir_get_children(reinterpret_cast<IsoDir*>(node), &it) < 0) return;
    IsoNode* child = nullptr;
    while (iso_dir_iter_next(it, &child) == 1)
        if (iso_node_get_type(child) == LIBISO_FILE)
            iso_node_set_sort_weight(child, DvdVideoSortWeight(iso_node_get_name(child)));
    iso_dir_iter_free(it);
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size) {
        const ssize_t w = write(fd, data, size);
        if (w < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure too, or the loop could spin without progress.
        if (w <= 0) return false;
        data += w;
        size -= size_t(w);
    }
    return true;
}

} // namespace

bool WriteIsoImageOfFolder(const std::string& folder, const std::string& volumeId,
                           const std::string& imagePath, std::string* why) {
    if (!InitialiseLibisofs()) {
        *why = "libisofs cannot start";
        return false;
    }
    Image image;
    if (iso_image_new(volumeId.c_str(), &image.image) < 0) {
        *why = "libisofs cannot make an image";
        return false;
    }
    iso_tree_set_follow_symlinks(image.image, 0);
    const int added = iso_tree_add_dir_rec(image.image, iso_image_get_root(image.image), folder.c_str());
    if (added < 0) {
        *why = std::string("libisofs cannot add the folder: ") + iso_error_to_msg(added);
        return false;
    }
    SortDvdVideoFiles(image.image);

    WriteOpts opts;
    if (iso_write_opts_new(&opts.opts, 0) < 0 || iso_write_opts_set_iso_level(opts.opts, 1) < 0) {
        *why = "libisofs cannot set up the write";
        return false;
    }
    OutputFile out;
    out.fd = open(imagePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out.fd < 0) {
        *why = "cannot create " + imagePath + ": " + std::strerror(errno);
        return false;
    }
    // Set only now that the open has succeeded: the destructor unlinks this path, and after a
    // failed exclusive open the file there is not ours.
    out.path = imagePath;

    Source source;
    const int created = iso_image_create_burn_source(image.image, opts.opts, &source.src);
    if (created < 0) {
        source.src = nullptr;
        *why = std::string("libisofs cannot lay out the image: ") + iso_error_to_msg(created);
        return false;
    }
    unsigned char block[2048];
    for (;;) {
        const int r = source.Read(block, sizeof block);
        if (r == 0) break;
        if (r < 0) {
            *why = "libisofs failed while writing the image";
            return false;
        }
        if (!WriteAll(out.fd, block, size_t(r))) {
            *why = "cannot write " + imagePath + ": " + std::strerror(errno);
            return false;
        }
    }
    source.finished = true;
    // The descriptor is closed whether or not the sync worked; the first failure is the cause.
    const bool synced = fsync(out.fd) == 0;
    int err = synced ? 0 : errno;
    if (close(out.fd) != 0 && synced) err = errno;
    // Keeps the destructor from closing the same number again, which another thread's open may
    // hold by then.
    out.fd = -1;
    if (err != 0) {
        *why = "cannot write " + imagePath + ": " + std::strerror(err);
        return false;
    }
    out.keep = true;
    return true;
}
