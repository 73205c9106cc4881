// Devices registered for the length of a test: a class in the class registry and a device of a
// category in the system device enumerator, both taken away again when the object goes.
//
//     ScopedDevice codec(CLSID_VideoCompressorCategory, L"Test Codec", kClsid, &CreateMine);
//
// ObjectCounter<N>::Create is a creator that makes a LayoutFilter (one input, one output) and
// counts the objects it made, for tests of which device was bound.
#pragma once
#include <atomic>

#include "com/devenum.h"
#include "support/test_filters.h"

class ScopedDevice {
  public:
    ScopedDevice(REFCLSID category, LPCWSTR name, REFCLSID clsid, ClassCreator creator,
                 DWORD merit = MERIT_NORMAL)
        : m_clsid(clsid) {
        if (creator) CoRegisterClass(clsid, creator);
        m_cookie = Platform_RegisterDevice(category, name, clsid, merit);
        m_ownsClass = creator != nullptr;
    }
    ~ScopedDevice() {
        Platform_UnregisterDevice(m_cookie);
        if (m_ownsClass) CoUnregisterClass(m_clsid);
    }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

  private:
    CLSID m_clsid;
    DWORD m_cookie = 0;
    bool m_ownsClass = false;
};

template <int N> struct ObjectCounter {
    static std::atomic<int>& made() {
        static std::atomic<int> n{0};
        return n;
    }
    static HRESULT Create(LPUNKNOWN, REFIID riid, LPVOID* ppv) {
        CComPtr<IBaseFilter> f;
        LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT, PINDIR_OUTPUT}), &f);
        ++made();
        return f->QueryInterface(riid, ppv);
    }
};
