// IPersist: an object that names its class, the root of the persistence interfaces
// (IPersistStream) and of DirectShow's IMediaFilter.
#pragma once
#include "com/unknown.h"

DEFINE_GUID(IID_IPersist, 0x0000010C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IPersist : IUnknown {
    ORVANTIS_IID(IID_IPersist)
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;
};
