// IUnknown, the root of every COM interface, and the interface-identifier lookup.
#pragma once
#include <type_traits>

#include "win32/guid.h"

// {00000000-0000-0000-C000-000000000046}
DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// Each interface names its identifier with ORVANTIS_IID, so that __uuidof(I) finds it.
#define ORVANTIS_IID(iid)                                                                                    \
    static const IID& uuid() {                                                                               \
        return iid;                                                                                          \
    }
#define __uuidof(I) (I::uuid())

// The identifier and out-pointer pair of QueryInterface and CoCreateInstance, from one typed
// pointer: pUnk->QueryInterface(IID_PPV_ARGS(&pFilter)).
template <typename T> void** IID_PPV_ARGS_Helper(T** pp) {
    return reinterpret_cast<void**>(pp);
}
#define IID_PPV_ARGS(ppType)                                                                                 \
    std::remove_reference_t<decltype(**(ppType))>::uuid(), IID_PPV_ARGS_Helper(ppType)

struct IUnknown {
    ORVANTIS_IID(IID_IUnknown)
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
