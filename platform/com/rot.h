// The running object table and item monikers. The table belongs to this process: objects that
// the process registers can be found by their monikers from any thread of it, and no other
// process sees them (there is no system-wide table here). An entry holds a reference to its
// object until it is revoked. Monikers are compared by their display names.
#pragma once
#include "com/moniker.h"

DEFINE_GUID(IID_IRunningObjectTable, 0x00000010, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);

#define ROTFLAGS_REGISTRATIONKEEPSALIVE 0x1
#define ROTFLAGS_ALLOWANYCLIENT 0x2

#define MK_S_MONIKERALREADYREGISTERED ((HRESULT)0x000401E7)
#define MK_E_UNAVAILABLE ((HRESULT)0x800401E3)
#define MK_E_NOSTORAGE ((HRESULT)0x800401ED)

struct IRunningObjectTable : IUnknown {
    ORVANTIS_IID(IID_IRunningObjectTable)
    // S_OK with a non-zero registration value, or MK_S_MONIKERALREADYREGISTERED when an entry of
    // the same name is there already (the new entry is added all the same).
    virtual HRESULT Register(DWORD grfFlags, IUnknown* punkObject, IMoniker* pmkObjectName,
                             DWORD* pdwRegister) = 0;
    // E_INVALIDARG for a value that names no entry.
    virtual HRESULT Revoke(DWORD dwRegister) = 0;
    // S_OK when an entry has the moniker's name, else S_FALSE.
    virtual HRESULT IsRunning(IMoniker* pmkObjectName) = 0;
    // The object of the first entry of that name, or MK_E_UNAVAILABLE.
    virtual HRESULT GetObject(IMoniker* pmkObjectName, IUnknown** ppunkObject) = 0;
    // The monikers of every entry, in registration order.
    virtual HRESULT EnumRunning(IEnumMoniker** ppenumMoniker) = 0;
};

// The process's table, with a reference.
HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** pprot);
// A moniker whose display name is the delimiter followed by the item name; binding it finds the
// object registered under that name in the running object table.
HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk);
