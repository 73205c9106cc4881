/*
 * Implements Win32 file calls on POSIX descriptors, with a locked table that turns handle numbers
 * into descriptors. CreateFileW opens and enters a descriptor, the size, type, read and write
 * calls look it up, and CloseFileHandle, reached through CloseHandle, takes it out and closes it.
 * Failures become Win32 codes in the calling thread's last error. CopyFileW stays outside the
 * table: it works on descriptors of its own and puts the finished copy in place under the target's
 * name.
 */
#include "win32/fileio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "mfc/cstring.h"

namespace {

// Open file handles: numbers far above the event handles' range, never given out twice.
struct FileTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, int> fds;
    // With 64-bit pointers this starts at 2 to the power of 60 and goes up by 4. CloseHandle asks
    // the event table first, so the two ranges must not meet, or closing a file could close an
    // event.
    uintptr_t next = uintptr_t(1) << (sizeof(uintptr_t) * 8 - 4);

    // The table owns fd from here on; it is closed through CloseFileHandle.
    HANDLE Add(int fd) {
        std::lock_guard<std::mutex> g(lock);
        uintptr_t h = next;
        next += 4;
        fds.emplace(h, fd);
        return reinterpret_cast<HANDLE>(h);
    }
    int Fd(HANDLE h) {
        std::lock_guard<std::mutex> g(lock);
        auto it = fds.find(reinterpret_cast<uintptr_t>(h));
        return it == fds.end() ? -1 : it->second;
    }
    // The entry goes under the lock and before the descriptor is closed, so of two calls closing
    // the same handle only one gets the descriptor. A second close could hit a file that has been
    // given the same number since.
    int Remove(HANDLE h) {
        std::lock_guard<std::mutex> g(lock);
        auto it = fds.find(reinterpret_cast<uintptr_t>(h));
        if (it == fds.end()) return -1;
        int fd = it->second;
        fds.erase(it);
        return fd;
    }
};

FileTable& files() {
    static FileTable t;
    return t;
}

DWORD Win32ErrorOf(int err) {
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    // Takes in EACCES and EPERM, but also the ENXIO that open gives for writing to a FIFO without
    // a reader.
    default:
        return ERROR_ACCESS_DENIED;
    }
}

std::string Utf8(LPCWSTR s) {
    return CStringW(s).ToUtf8();
}

bool WriteAll(int fd, const char* p, size_t n) {
    // write may take fewer bytes than asked: of 100 it may take 60, and the next round sends the
    // other 40. An interrupted call is repeated, and a result of 0 counts as failure so that the
    // loop cannot spin.
    while (n) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // These names hide the POSIX read and write within this function. With neither access asked
    // for, the file is opened read-only.
    const bool read = dwDesiredAccess & GENERIC_READ, write = dwDesiredAccess & GENERIC_WRITE;
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (dwCreationDisposition) {
    case CREATE_NEW:
        // O_EXCL makes the test and the creation one step, so a name that is already there fails
        // with EEXIST, even if it is a dangling link.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = Utf8(lpFileName);
    // Opened without waiting: a FIFO that nobody writes (or reads) would hold the opening thread
    // for good. A FIFO without a reader cannot be opened for writing.
    int fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        SetLastError(Win32ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A folder opens on Linux but is no file to read or write.
    struct stat st {};
    // This catches folders opened for reading. Opening an existing folder for writing already
    // fails above with EISDIR, which maps to the same ERROR_ACCESS_DENIED.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return files().Add(fd);
}

DWORD GetFileType(HANDLE hFile) {
    int fd = files().Fd(hFile);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_CHAR;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    int fd = files().Fd(hFile);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    // A file of 5 GiB is 0x140000000 bytes: the high part is 1 and the low part 0x40000000.
    // Without a place for the high part the call fails rather than report 1 GiB.
    const uint64_t size = uint64_t(st.st_size);
    if (lpFileSizeHigh) {
        *lpFileSizeHigh = DWORD(size >> 32);
    } else if (size >> 32) {
        // The size does not fit the one count the caller can take.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_SIZE;
    }
    SetLastError(ERROR_SUCCESS);
    return DWORD(size);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPVOID) {
    // Cleared first, so each failing path below reports 0 bytes.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    int fd = files().Fd(hFile);
    if (fd < 0 || (!lpBuffer && nNumberOfBytesToRead)) {
        SetLastError(fd < 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    auto* p = static_cast<char*>(lpBuffer);
    // Goes on until the buffer is full or the input ends, so a read from a pipe that delivers
    // little by little waits for the full count or for the writers to close.
    while (done < nNumberOfBytesToRead) {
        // At most 1 GiB a call, which fits the signed result even where that has 32 bits.
        size_t want = std::min<size_t>(nNumberOfBytesToRead - done, size_t(1) << 30);
        ssize_t n = read(fd, p + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(ERROR_READ_FAULT);
            return FALSE;
        }
        if (n == 0) break;
        done += DWORD(n);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPVOID) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    int fd = files().Fd(hFile);
    if (fd < 0 || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(fd < 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // WriteAll tells only whether everything went out, so the count reported is the full size or
    // 0, never a part.
    if (!WriteAll(fd, static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = nNumberOfBytesToWrite;
    return TRUE;
}

BOOL CloseFileHandle(HANDLE hObject) {
    int fd = files().Remove(hObject);
    // Sets no error here: CloseHandle does that once neither table knows the handle.
    if (fd < 0) return FALSE;
    close(fd);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string from = Utf8(lpExistingFileName), to = Utf8(lpNewFileName);
    // Without waiting at the opening: only a regular file is copied, and a FIFO is refused at once.
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(in < 0 ? Win32ErrorOf(errno) : ERROR_ACCESS_DENIED);
        if (in >= 0) close(in);
        return FALSE;
    }
    struct stat target {};
    // lstat, so that a dangling link counts as an existing target. This early test only saves a
    // useless copy; the link call at the end decides.
    if (bFailIfExists && lstat(to.c_str(), &target) == 0) {
        close(in);
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    // Written under a private name beside the target, then renamed over it.
    std::string temp = to + ".copy-XXXXXX";
    // mkstemp fills in the X's in place, so temp holds the real name afterwards. It lies in the
    // target's folder because neither rename nor link can cross file systems.
    int out = mkstemp(temp.data());
    if (out < 0) {
        SetLastError(Win32ErrorOf(errno));
        close(in);
        return FALSE;
    }
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!WriteAll(out, buf, size_t(n))) {
            ok = false;
            break;
        }
    }
    close(in);
    // close comes first in the expression so that it runs even after a failed copy. Its result
    // counts, since some file systems report a write error only then.
    ok = close(out) == 0 && ok;
    // mkstemp creates the file readable by its owner alone, so the usual mode is set before the
    // copy gets its final name.
    if (ok) fchmodat(AT_FDCWD, temp.c_str(), 0644, 0);
    if (ok && bFailIfExists) {
        // Takes the name only when nothing has taken it meanwhile.
        ok = link(temp.c_str(), to.c_str()) == 0;
        // Set before the unlink, which may change errno.
        if (!ok) SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorOf(errno));
        // Runs either way: after a successful link the data stays reachable under the target's
        // name.
        unlink(temp.c_str());
        return ok;
    }
    if (ok) ok = rename(temp.c_str(), to.c_str()) == 0;
    if (!ok) {
        SetLastError(Win32ErrorOf(errno));
        unlink(temp.c_str());
        return FALSE;
    }
    return TRUE;
}
