// Monikers and property bags as the system device enumerator hands them out: a moniker names one
// registered device; BindToStorage opens its property bag ("FriendlyName", "CLSID") and
// BindToObject creates the device's object.
//
// On this platform IMoniker derives from IUnknown and carries the methods a device moniker needs.
// Bind contexts and error logs are accepted and not used (pass NULL).
#pragma once
#include "com/variant.h"

DEFINE_GUID(IID_IBindCtx, 0x0000000E, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IMoniker, 0x0000000F, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IEnumMoniker, 0x00000102, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IPropertyBag, 0x55272A00, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51);
DEFINE_GUID(IID_IErrorLog, 0x3127CA40, 0x446E, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51);

struct IBindCtx : IUnknown {
    ORVANTIS_IID(IID_IBindCtx)
};

struct IErrorLog : IUnknown {
    ORVANTIS_IID(IID_IErrorLog)
};

struct IPropertyBag : IUnknown {
    ORVANTIS_IID(IID_IPropertyBag)
    // Reads a value into pVar, which must be empty (VT_EMPTY) or ask for the value's own type;
    // E_INVALIDARG for a name the bag does not hold, DISP_E_TYPEMISMATCH for another type.
    virtual HRESULT Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) = 0;
    virtual HRESULT Write(LPCOLESTR pszPropName, VARIANT* pVar) = 0;
};

struct IMoniker : IUnknown {
    ORVANTIS_IID(IID_IMoniker)
    // Creates a new object of the device for riidResult.
    virtual HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) = 0;
    // IID_IPropertyBag: the device's properties.
    virtual HRESULT BindToStorage(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) = 0;
    // "@device:<category>\<friendly name>", allocated with CoTaskMemAlloc.
    virtual HRESULT GetDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR* ppszDisplayName) = 0;
};

struct IEnumMoniker : IUnknown {
    ORVANTIS_IID(IID_IEnumMoniker)
    virtual HRESULT Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** ppenum) = 0;
};
