// Property pages: ISpecifyPropertyPages, which an object offers to name its pages, and the
// system property frame that shows them. The frame does not wait for a user here: like the
// message box it prints its caption and page count to standard error, hands what it was given
// to a hook that a host or a test may set, and returns as if the user had closed it at once.
#pragma once
#include "com/unknown.h"

DEFINE_GUID(IID_ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
            0x07);

typedef DWORD LCID;

// A counted array of GUIDs; pElems is allocated with CoTaskMemAlloc and freed by the receiver.
typedef struct tagCAUUID {
    ULONG cElems;
    GUID* pElems;
} CAUUID;

struct ISpecifyPropertyPages : IUnknown {
    ORVANTIS_IID(IID_ISpecifyPropertyPages)
    virtual HRESULT GetPages(CAUUID* pPages) = 0;
};

// What a property frame was asked to show.
typedef void (*PropertyFrameHook)(HWND owner, LPCOLESTR caption, ULONG cObjects, LPUNKNOWN* ppUnk,
                                  ULONG cPages, const CLSID* pPageClsID);
// NULL restores the default (none).
void SetPropertyFrameHook(PropertyFrameHook hook);

// The modal frame over the objects' pages. E_POINTER for objects or pages missing where their
// count says there are some; else S_OK once the (non-interactive) frame has closed.
HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption, ULONG cObjects,
                               LPUNKNOWN* ppUnk, ULONG cPages, LPCLSID pPageClsID, LCID lcid,
                               DWORD dwReserved, LPVOID pvReserved);
