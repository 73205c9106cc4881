// The system device enumerator: the registered devices of each category (the compressors, the
// legacy DirectShow filters, ...), created as on Windows:
//
//     CComPtr<ICreateDevEnum> pDevEnum;
//     pDevEnum.CoCreateInstance(CLSID_SystemDeviceEnum);
//     CComPtr<IEnumMoniker> pEnum;
//     if (pDevEnum->CreateClassEnumerator(CLSID_VideoCompressorCategory, &pEnum, 0) == S_OK) ...
//
// Devices are registered at run time through Platform_RegisterDevice: the platform registers
// its system filters when it loads, and tests and hosts add their own.
#pragma once
#include <string>
#include <vector>

#include "com/combase.h"
#include "com/moniker.h"

DEFINE_GUID(CLSID_SystemDeviceEnum, 0x62BE5D10, 0x60EB, 0x11D0, 0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE,
            0x86);
DEFINE_GUID(IID_ICreateDevEnum, 0x29840822, 0x5B84, 0x11D0, 0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);

#define CDEF_DEVMON_FILTER 0x2
#define CDEF_DEVMON_SELECTIVE_MASK 0xF

struct ICreateDevEnum : IUnknown {
    ORVANTIS_IID(IID_ICreateDevEnum)
    // The devices of a category in registration order. S_FALSE and no enumerator when the
    // category has none (or is unknown). The enumerator holds a snapshot of the category.
    virtual HRESULT CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                          DWORD dwFlags) = 0;
};

// One registered device.
struct DeviceInfo {
    GUID category;
    std::wstring friendlyName;
    CLSID clsid;  // BindToObject creates the object with CoCreateInstance of this class
    DWORD merit;  // MERIT_... (dshow/types.h); intelligent connect orders candidates by it
    DWORD cookie; // what Platform_UnregisterDevice takes
};

// Registers a device under a category; the class must be in the class registry (CoRegisterClass)
// by the time a moniker binds to it. Returns a non-zero cookie, 0 for a NULL name.
DWORD Platform_RegisterDevice(REFCLSID category, LPCWSTR friendlyName, REFCLSID clsid, DWORD merit);
void Platform_UnregisterDevice(DWORD cookie);
// The devices of one category, in registration order.
std::vector<DeviceInfo> Platform_EnumDevices(REFCLSID category);
