// Structured storage: streams (IStream), compound files (IStorage) and the functions that create
// and open them. Compound files are real OLE2 compound documents, read and written through
// libgsf, so other programs that read the format (Windows, libgsf's tools, olefile) open them.
//
// A storage holds its top-level streams in memory while it is open: opening reads the file's
// streams, and Commit writes every stream into a new compound file in the same folder that then
// takes the file's place in one rename, so an existing file stays whole until the new one is
// complete. A transacted storage released without Commit leaves the file as it was; a direct
// one (no STGM_TRANSACTED) commits when its last reference goes. Storages inside storages are
// not supported, and the sharing flags are accepted and not enforced.
#pragma once
#include "com/unknown.h"

DEFINE_GUID(IID_ISequentialStream, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77,
            0x3D);
DEFINE_GUID(IID_IStream, 0x0000000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IStorage, 0x0000000B, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER;

#define STGM_DIRECT 0x00000000L
#define STGM_TRANSACTED 0x00010000L
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_CREATE 0x00001000L
#define STGM_FAILIFTHERE 0x00000000L

#define STGC_DEFAULT 0
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STGTY_STORAGE 1
#define STGTY_STREAM 2
#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define STG_E_PATHNOTFOUND ((HRESULT)0x80030003)
#define STG_E_INVALIDHANDLE ((HRESULT)0x80030006)
#define STG_E_INSUFFICIENTMEMORY ((HRESULT)0x80030008)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009)
#define STG_E_WRITEFAULT ((HRESULT)0x8003001D)
#define STG_E_READFAULT ((HRESULT)0x8003001E)
#define STG_E_FILEALREADYEXISTS ((HRESULT)0x80030050)
#define STG_E_INVALIDPARAMETER ((HRESULT)0x80030057)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070)
#define STG_E_INVALIDHEADER ((HRESULT)0x800300FB)
#define STG_E_INVALIDNAME ((HRESULT)0x800300FC)
#define STG_E_INVALIDFLAG ((HRESULT)0x800300FF)
#define STG_E_REVERTED ((HRESULT)0x80030102)

typedef struct tagSTATSTG {
    LPOLESTR pwcsName; // CoTaskMemAlloc'ed unless STATFLAG_NONAME
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime, ctime, atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG;

struct ISequentialStream : IUnknown {
    ORVANTIS_IID(IID_ISequentialStream)
    // S_OK with *pcbRead bytes (fewer at the end of the stream, 0 past it).
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    // STG_E_ACCESSDENIED on a stream opened for reading.
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

struct IStream : ISequentialStream {
    ORVANTIS_IID(IID_IStream)
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    // A second seek pointer over the same bytes.
    virtual HRESULT Clone(IStream** ppstm) = 0;
};

struct IStorage : IUnknown {
    ORVANTIS_IID(IID_IStorage)
    // STG_E_FILEALREADYEXISTS for a name in use without STGM_CREATE; STG_E_INVALIDNAME for a
    // name longer than 31 characters; STG_E_ACCESSDENIED in a storage opened for reading.
    virtual HRESULT CreateStream(LPCOLESTR pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                 IStream** ppstm) = 0;
    // STG_E_FILENOTFOUND for a name the storage does not hold.
    virtual HRESULT OpenStream(LPCOLESTR pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                               IStream** ppstm) = 0;
    virtual HRESULT CreateStorage(LPCOLESTR pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                  IStorage** ppstg) = 0; // STG_E_INVALIDFUNCTION
    virtual HRESULT OpenStorage(LPCOLESTR pwcsName, IStorage* pstgPriority, DWORD grfMode, void* snbExclude,
                                DWORD reserved, IStorage** ppstg) = 0; // STG_E_FILENOTFOUND
    // Writes the compound file (see above).
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    // Drops the changes since the last commit (or the open).
    virtual HRESULT Revert() = 0;
    virtual HRESULT DestroyElement(LPCOLESTR pwcsName) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
};

// A new compound file at pwcsName (nothing is written before Commit). Without STGM_CREATE an
// existing file gives STG_E_FILEALREADYEXISTS; the mode must allow writing.
HRESULT StgCreateDocfile(LPCOLESTR pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
// Opens a compound file: STG_E_FILENOTFOUND, STG_E_INVALIDHEADER for a file of another kind or
// a damaged one.
HRESULT StgOpenStorage(LPCOLESTR pwcsName, IStorage* pstgPriority, DWORD grfMode, void* snbExclude,
                       DWORD reserved, IStorage** ppstgOpen);
// S_OK when the file begins with the compound-file signature, S_FALSE when it does not,
// STG_E_FILENOTFOUND when it cannot be read.
HRESULT StgIsStorageFile(LPCOLESTR pwcsName);

typedef void* HGLOBAL;
// A growable stream in memory, read-write; hGlobal must be NULL here.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm);
