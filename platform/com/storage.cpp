/*
 * Holds compound files entirely in memory: opening reads every top-level stream into a buffer, and
 * Commit writes all of them out again as a new file. CompoundStorage maps names to shared buffers,
 * and the MemoryStream objects it hands out read and write those buffers directly, so Commit sees
 * their changes without any flush. A second set of copies keeps the last committed state for
 * Revert. Streams hold their buffer but not the storage, so a write made after the storage is gone
 * stays in memory. libgsf does the parsing and writing of the file format.
 */
#include "com/storage.h"

#include <gsf/gsf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "com/combase.h"
#include "com/cunknown.h"
#include "mfc/cstring.h"

namespace {

// The bytes of one stream, shared by the storage and the stream objects open on it.
struct StreamBytes {
    // Where the storage's m_lock is needed too, that one is taken first. No stream method takes
    // the storage's lock, so the order cannot be reversed.
    std::mutex lock;
    std::vector<BYTE> bytes;
};
typedef std::shared_ptr<StreamBytes> SharedBytes;

// A position over a shared buffer. Several streams may be open on one buffer, each with its own
// position and write permission, and they see each other's writes at once.
class MemoryStream : public CUnknown, public IStream {
  public:
    MemoryStream(SharedBytes data, bool writable, std::wstring name, ULONGLONG pos = 0)
        : CUnknown(L"MemoryStream", nullptr), m_data(std::move(data)), m_writable(writable),
          m_name(std::move(name)), m_pos(pos) {}

    static HRESULT Create(SharedBytes data, bool writable, std::wstring name, IStream** pp,
                          ULONGLONG pos = 0) {
        if (!pp) return STG_E_INVALIDPOINTER;
        *pp = nullptr;
        auto* s = new (std::nothrow) MemoryStream(std::move(data), writable, std::move(name), pos);
        if (!s) return E_OUTOFMEMORY;
        return s->NonDelegatingQueryInterface(IID_IStream, reinterpret_cast<void**>(pp));
    }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IStream || riid == IID_ISequentialStream)
            return GetInterface(static_cast<IStream*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        std::lock_guard<std::mutex> g(m_data->lock);
        const std::vector<BYTE>& b = m_data->bytes;
        // A short read is still S_OK: with 10 bytes, position 8 and cb 5, n is 2, and the next
        // call gives 0. A position past the end, which Seek and SetSize can leave, also gives 0,
        // and testing it first keeps the unsigned subtraction from wrapping.
        ULONG n = m_pos >= b.size() ? 0 : ULONG(std::min<ULONGLONG>(cb, b.size() - m_pos));
        if (n) std::memcpy(pv, b.data() + m_pos, n);
        m_pos += n;
        if (pcbRead) *pcbRead = n;
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        if (!m_writable) return STG_E_ACCESSDENIED;
        std::lock_guard<std::mutex> g(m_data->lock);
        std::vector<BYTE>& b = m_data->bytes;
        // The sum is 64-bit and m_pos never exceeds kMaxSize, so it cannot wrap before the
        // comparison.
        if (m_pos + cb > kMaxSize) return STG_E_MEDIUMFULL;
        try {
            // Writing past the end fills the gap with zeros: with 10 bytes and position 20, a
            // write of 4 gives 24 bytes, of which 10 to 19 are zero. An overwrite inside the
            // buffer leaves its size alone.
            if (b.size() < m_pos + cb) b.resize(size_t(m_pos + cb));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        if (cb) std::memcpy(b.data() + m_pos, pv, cb);
        m_pos += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* pNew) override {
        std::lock_guard<std::mutex> g(m_data->lock);
        // An unknown origin yields -1, which the next test turns into an error.
        LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                        : origin == STREAM_SEEK_CUR ? LONGLONG(m_pos)
                        : origin == STREAM_SEEK_END ? LONGLONG(m_data->bytes.size())
                                                    : -1;
        if (base < 0) return STG_E_INVALIDFUNCTION;
        // Compares the move against the room on either side of base instead of adding first, so
        // extreme moves cannot overflow. From base 100, moves from -100 up to kMaxSize - 100 pass;
        // a refused move leaves the position as it was.
        if (move.QuadPart < -base || move.QuadPart > LONGLONG(kMaxSize) - base) return STG_E_INVALIDFUNCTION;
        m_pos = ULONGLONG(base + move.QuadPart);
        if (pNew) pNew->QuadPart = m_pos;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override {
        if (!m_writable) return STG_E_ACCESSDENIED;
        if (size.QuadPart > kMaxSize) return STG_E_MEDIUMFULL;
        std::lock_guard<std::mutex> g(m_data->lock);
        try {
            // Growth is zero-filled. The position stays where it is, even when the stream now ends
            // before it.
            m_data->bytes.resize(size_t(size.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* st, DWORD flag) override {
        if (!st) return STG_E_INVALIDPOINTER;
        *st = {};
        st->type = STGTY_STREAM;
        {
            std::lock_guard<std::mutex> g(m_data->lock);
            st->cbSize.QuadPart = m_data->bytes.size();
        }
        st->grfMode = m_writable ? STGM_READWRITE : STGM_READ;
        if (!(flag & STATFLAG_NONAME)) {
            // The caller frees the name with CoTaskMemFree; with STATFLAG_NONAME it stays null.
            st->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc((m_name.size() + 1) * sizeof(OLECHAR)));
            if (!st->pwcsName) return STG_E_INSUFFICIENTMEMORY;
            std::wmemcpy(st->pwcsName, m_name.c_str(), m_name.size() + 1);
        }
        return S_OK;
    }
    // The clone shares the bytes and starts at the current position, but moves independently from
    // then on.
    HRESULT Clone(IStream** pp) override { return Create(m_data, m_writable, m_name, pp, m_pos); }

  private:
    static constexpr ULONGLONG kMaxSize = 0x7FFFFFFFull; // what a 32-bit stream length can say
    SharedBytes m_data;
    const bool m_writable;
    const std::wstring m_name;
    ULONGLONG m_pos;
};

bool writable(DWORD mode) {
    // The access mode is a value in the low two bits, not a set of flags: STGM_READ is 0,
    // STGM_WRITE 1 and STGM_READWRITE 2. STGM_CREATE | STGM_READWRITE is 0x1002, which masks to 2
    // and counts as writable.
    return (mode & 3) == STGM_WRITE || (mode & 3) == STGM_READWRITE;
}

std::string utf8(LPCOLESTR s) {
    return CStringW(s).ToUtf8();
}

// GObject references released on every path.
template <class T> struct GRef {
    T* p = nullptr;
    GRef() = default;
    explicit GRef(T* q) : p(q) {}
    ~GRef() {
        if (p) g_object_unref(p);
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
};

typedef std::map<std::wstring, SharedBytes> StreamMap;

// libgsf reports the damage it meets in a file as critical messages on standard error; here the
// damage reaches the caller as an HRESULT instead.
void quietLibgsf() {
    static std::once_flag once;
    // Run once because g_log_set_handler adds a further handler on each call rather than replacing
    // the one before.
    std::call_once(once, [] {
        auto drop = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), drop,
                              nullptr);
    });
}

// Reads every top-level stream of a compound file. STG_E_INVALIDHEADER for a file that is no
// compound file or is damaged, STG_E_INVALIDFUNCTION for one holding storages when they would be
// lost (bKeepAll), STG_E_READFAULT for a stream that cannot be read to its end.
HRESULT readCompoundFile(const std::string& path, bool bKeepAll, StreamMap* streams) {
    quietLibgsf();
    GError* err = nullptr;
    GRef<GsfInput> file(gsf_input_stdio_new(path.c_str(), &err));
    if (err) g_error_free(err), err = nullptr;
    if (!file.p) return errno == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED;
    const gsf_off_t fileSize = gsf_input_size(file.p);
    GRef<GsfInfile> ole(gsf_infile_msole_new(file.p, &err));
    if (err) g_error_free(err), err = nullptr;
    if (!ole.p) return STG_E_INVALIDHEADER;
    int n = gsf_infile_num_children(ole.p);
    for (int i = 0; i < n; ++i) {
        GRef<GsfInput> child(gsf_infile_child_by_index(ole.p, i));
        if (!child.p) return STG_E_READFAULT;
        const char* name = gsf_input_name(child.p);
        // libgsf's compound file children are all GsfInfile objects, streams included, so the type
        // alone does not tell a storage. The child count does: it is -1 for a stream and 0 or more
        // for a storage, even an empty one.
        if (GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0) {
            // A storage opened for writing is later rewritten from the stream map alone, which has
            // no place for nested storages, so opening fails. A read-only open just skips them.
            if (bKeepAll) return STG_E_INVALIDFUNCTION;
            continue;
        }
        gsf_off_t size = gsf_input_size(child.p);
        // A stream cannot hold more than the file it lies in.
        if (size < 0 || size > fileSize) return STG_E_READFAULT;
        auto bytes = std::make_shared<StreamBytes>();
        bytes->bytes.reserve(size_t(size));
        for (gsf_off_t left = size; left > 0;) {
            size_t chunk = size_t(std::min<gsf_off_t>(left, 65536));
            // With a null buffer libgsf returns a pointer to its own memory, good only until the
            // next read, so each chunk is copied at once. A stream of 150000 bytes takes reads of
            // 65536, 65536 and 18928.
            const guint8* p = gsf_input_read(child.p, chunk, nullptr);
            if (!p) return STG_E_READFAULT;
            bytes->bytes.insert(bytes->bytes.end(), p, p + chunk);
            left -= gsf_off_t(chunk);
        }
        (*streams)[CStringW::FromUtf8(name ? name : "").GetString()] = bytes;
    }
    return S_OK;
}

// The permissions of the file at path, else those a new file gets (0666 less the umask).
mode_t modeFor(const std::string& path) {
    struct stat old;
    // The mask keeps the permission and set-id bits and drops the file type bits that st_mode also
    // carries.
    if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 this gives 0644.
    return 0666 & ~mask;
}

// Writes the streams as a new compound file beside path and renames it into place.
HRESULT writeCompoundFile(const std::string& path, const StreamMap& streams) {
    // The temporary file shares the target's directory, so rename stays within one file system and
    // replaces the old file in a single step. Until then a failure leaves the file at path
    // untouched.
    std::string tmp = path + ".XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a mutable buffer with a
    // terminator.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR                   ? STG_E_PATHNOTFOUND
               : errno == EACCES || errno == EPERM || errno == EROFS ? STG_E_ACCESSDENIED
               : errno == ENOSPC || errno == EDQUOT                  ? STG_E_MEDIUMFULL
                                                                     : STG_E_WRITEFAULT;
    tmp = name.data();
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(tmp.c_str());
        return STG_E_WRITEFAULT;
    }
    bool ok = true;
    {
        // FALSE means the output does not keep the file open: closing it closes f as well.
        GRef<GsfOutput> out(gsf_output_stdio_new_FILE(tmp.c_str(), f, FALSE));
        if (!out.p) {
            // No output took over f, so it has to be closed here.
            std::fclose(f);
            ok = false;
        } else {
            GRef<GsfOutfile> ole(gsf_outfile_msole_new(out.p));
            ok = ole.p != nullptr;
            for (auto it = streams.begin(); ok && it != streams.end(); ++it) {
                GRef<GsfOutput> child(
                    gsf_outfile_new_child(ole.p, CStringW(it->first.c_str()).ToUtf8().c_str(), FALSE));
                if (!child.p) {
                    ok = false;
                    break;
                }
                // Held while the bytes are written, so a stream in use on another thread cannot
                // resize the buffer under b.data().
                std::lock_guard<std::mutex> g(it->second->lock);
                const std::vector<BYTE>& b = it->second->bytes;
                if (!b.empty() && !gsf_output_write(child.p, b.size(), b.data())) ok = false;
                if (!gsf_output_close(child.p)) ok = false;
            }
            // Done even after an earlier failure, since libgsf expects outputs to be closed before
            // their last reference goes. The close also writes the directory and tables, so its
            // result decides whether the file is complete.
            if (ole.p && !gsf_output_close(GSF_OUTPUT(ole.p))) ok = false;
            // Closing the compound file closes the file under it as well.
            if (!gsf_output_is_closed(out.p) && !gsf_output_close(out.p)) ok = false;
        }
    }
    // mkstemp creates the file as 0600. The mode is set before the rename, so the file appears at
    // path with its final permissions.
    if (ok) chmod(tmp.c_str(), modeFor(path));
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return STG_E_WRITEFAULT;
    }
    return S_OK;
}

// The working set m_streams is what callers read and change; m_committed is what Revert returns
// to. In direct mode the destructor saves, while with STGM_TRANSACTED whatever was not committed
// is dropped.
class CompoundStorage : public CUnknown, public IStorage {
  public:
    // The buffers passed in become the committed state, and the working state gets copies, so the
    // first write does not reach what Revert restores.
    CompoundStorage(std::string path, DWORD mode, StreamMap streams)
        : CUnknown(L"CompoundStorage", nullptr), m_path(std::move(path)), m_mode(mode), m_committed(streams),
          m_streams(copyOf(streams)) {}
    ~CompoundStorage() override {
        if (writable(m_mode) && !(m_mode & STGM_TRANSACTED)) Commit(STGC_DEFAULT);
    }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IStorage) return GetInterface(static_cast<IStorage*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** pp) override {
        if (!pp) return STG_E_INVALIDPOINTER;
        *pp = nullptr;
        if (!name) return STG_E_INVALIDPOINTER;
        // The format stores a name in 32 UTF-16 units including the terminator, which leaves 31.
        if (!*name || std::wcslen(name) > 31) return STG_E_INVALIDNAME;
        if (!writable(m_mode) || !writable(mode)) return STG_E_ACCESSDENIED;
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_streams.find(name);
        if (it != m_streams.end() && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        auto bytes = std::make_shared<StreamBytes>();
        // With STGM_CREATE an existing name gets a fresh buffer instead of being truncated.
        // Streams already open on the old one keep it, but their writes no longer reach a Commit.
        m_streams[name] = bytes;
        return MemoryStream::Create(bytes, true, name, pp);
    }
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** pp) override {
        if (!pp) return STG_E_INVALIDPOINTER;
        *pp = nullptr;
        if (!name) return STG_E_INVALIDPOINTER;
        // The stream may ask for less access than the storage has, but not for more.
        if (writable(mode) && !writable(m_mode)) return STG_E_ACCESSDENIED;
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_streams.find(name);
        if (it == m_streams.end()) return STG_E_FILENOTFOUND;
        return MemoryStream::Create(it->second, writable(mode), name, pp);
    }
    // The stream map is flat, so nested storages can be neither created nor, in OpenStorage,
    // found.
    HRESULT CreateStorage(LPCOLESTR, DWORD, DWORD, DWORD, IStorage** pp) override {
        if (pp) *pp = nullptr;
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT OpenStorage(LPCOLESTR, IStorage*, DWORD, void*, DWORD, IStorage** pp) override {
        if (pp) *pp = nullptr;
        return STG_E_FILENOTFOUND;
    }
    // Writes the whole file anew, whatever changed. The committed copy moves forward only on
    // success, so after a failed write Revert still returns to the previous state and the working
    // streams stay as they were.
    HRESULT Commit(DWORD) override {
        if (!writable(m_mode)) return STG_E_ACCESSDENIED;
        std::lock_guard<std::mutex> g(m_lock);
        HRESULT hr = writeCompoundFile(m_path, m_streams);
        if (SUCCEEDED(hr)) m_committed = copyOf(m_streams);
        return hr;
    }
    HRESULT Revert() override {
        std::lock_guard<std::mutex> g(m_lock);
        // Puts new buffers in the map. Streams opened earlier stay attached to the old ones, so
        // callers must open them again to work on the restored state.
        m_streams = copyOf(m_committed);
        return S_OK;
    }
    HRESULT DestroyElement(LPCOLESTR name) override {
        if (!name) return STG_E_INVALIDPOINTER;
        if (!writable(m_mode)) return STG_E_ACCESSDENIED;
        std::lock_guard<std::mutex> g(m_lock);
        // Only the map's share of the buffer goes; a stream still open on it goes on working,
        // detached from the storage.
        return m_streams.erase(name) ? S_OK : STG_E_FILENOTFOUND;
    }
    HRESULT Stat(STATSTG* st, DWORD flag) override {
        if (!st) return STG_E_INVALIDPOINTER;
        *st = {};
        st->type = STGTY_STORAGE;
        st->grfMode = m_mode;
        if (!(flag & STATFLAG_NONAME)) {
            std::wstring name = CStringW::FromUtf8(m_path).GetString();
            st->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
            if (!st->pwcsName) return STG_E_INSUFFICIENTMEMORY;
            std::wmemcpy(st->pwcsName, name.c_str(), name.size() + 1);
        }
        return S_OK;
    }

  private:
    // Copies of every stream's bytes, so that the committed state and the working state never
    // share a buffer.
    static StreamMap copyOf(const StreamMap& from) {
        StreamMap to;
        for (const auto& [name, bytes] : from) {
            auto copy = std::make_shared<StreamBytes>();
            // Locks the source only, as no one else can reach the new copy yet.
            std::lock_guard<std::mutex> g(bytes->lock);
            copy->bytes = bytes->bytes;
            to[name] = copy;
        }
        return to;
    }

    // Guards the two maps, not the bytes behind them, which have their own lock in StreamBytes.
    std::mutex m_lock;
    const std::string m_path;
    const DWORD m_mode;
    StreamMap m_committed;
    StreamMap m_streams;
};

HRESULT handOut(CompoundStorage* s, IStorage** pp) {
    // Null here means that the caller's nothrow new failed.
    if (!s) return STG_E_INSUFFICIENTMEMORY;
    return s->NonDelegatingQueryInterface(IID_IStorage, reinterpret_cast<void**>(pp));
}

} // namespace

HRESULT StgCreateDocfile(LPCOLESTR pwcsName, DWORD grfMode, DWORD, IStorage** ppstgOpen) {
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
    if (!writable(grfMode)) return STG_E_INVALIDFLAG;
    std::string path = utf8(pwcsName);
    struct stat st;
    if (!(grfMode & STGM_CREATE) && stat(path.c_str(), &st) == 0) return STG_E_FILEALREADYEXISTS;
    // Nothing is written yet: a file already at the path stays until the first Commit or, in
    // direct mode, the storage's destruction. In direct mode, a storage that received no streams
    // is still written then.
    return handOut(new (std::nothrow) CompoundStorage(path, grfMode, {}), ppstgOpen);
}

HRESULT StgOpenStorage(LPCOLESTR pwcsName, IStorage*, DWORD grfMode, void*, DWORD, IStorage** ppstgOpen) {
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
    std::string path = utf8(pwcsName);
    // The signature test comes first and has two successes: S_FALSE, for a readable file of
    // another kind, becomes STG_E_INVALIDHEADER here, and failures pass through.
    if (HRESULT hr = StgIsStorageFile(pwcsName); hr != S_OK) return SUCCEEDED(hr) ? STG_E_INVALIDHEADER : hr;
    StreamMap streams;
    // Write access also asks for the refusal of files with nested storages.
    HRESULT hr = readCompoundFile(path, writable(grfMode), &streams);
    if (FAILED(hr)) return hr;
    return handOut(new (std::nothrow) CompoundStorage(path, grfMode, std::move(streams)), ppstgOpen);
}

HRESULT StgIsStorageFile(LPCOLESTR pwcsName) {
    if (!pwcsName) return STG_E_INVALIDNAME;
    static const BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    int fd = open(utf8(pwcsName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return STG_E_FILENOTFOUND;
    BYTE head[8];
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    // A file shorter than eight bytes is S_FALSE, just like one with other leading bytes.
    return n == ssize_t(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0 ? S_OK : S_FALSE;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL, IStream** ppstm) {
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    // Only a null handle is accepted: the stream starts empty on a buffer of its own and grows as
    // it is written.
    if (hGlobal) return E_INVALIDARG;
    return MemoryStream::Create(std::make_shared<StreamBytes>(), true, L"", ppstm);
}
