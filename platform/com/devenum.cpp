/*
 * Keeps a process-wide list of devices and presents it through COM enumeration.
 * Platform_RegisterDevice adds entries under a lock; SystemDeviceEnum copies those of one category
 * into a DeviceMonikerEnum, which hands out a DeviceMoniker per entry. A moniker then either
 * creates the device's class through CoCreateInstance or supplies a property bag with its name and
 * class id. Each stage works on its own copy of the data, so later changes to the list do not
 * reach enumerators or monikers already made.
 */
#include "com/devenum.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <mutex>

#include "com/cunknown.h"

namespace {

struct DeviceRegistry {
    std::mutex lock;
    std::vector<DeviceInfo> devices;
    // Starts at 1 because 0 is the answer for a failed registration.
    DWORD nextCookie = 1;
};
// Created on the first call, so devices can be registered from static initialisers of other source
// files.
DeviceRegistry& devices() {
    static DeviceRegistry r;
    return r;
}

// Copies the text with its terminator, so "abc" takes four OLECHARs. The receiver frees it with
// CoTaskMemFree; null means out of memory.
LPOLESTR copyToTaskMem(const std::wstring& s) {
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (p) std::wmemcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// The properties of one device, as texts.
class DevicePropertyBag : public CUnknown, public IPropertyBag {
  public:
    explicit DevicePropertyBag(const DeviceInfo& d) : CUnknown(L"DevicePropertyBag", nullptr) {
        m_values[L"FriendlyName"] = d.friendlyName;
        m_values[L"CLSID"] = GuidToString(d.clsid);
    }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IPropertyBag) return GetInterface(static_cast<IPropertyBag*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    // The caller must set vt beforehand: VT_EMPTY for a fresh VARIANT, or VT_BSTR for one holding
    // a string that may be replaced. Other types are refused, and an unknown name gives
    // E_INVALIDARG.
    HRESULT Read(LPCOLESTR name, VARIANT* pVar, IErrorLog*) override {
        if (!name || !pVar) return E_POINTER;
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_values.find(name);
        if (it == m_values.end()) return E_INVALIDARG;
        if (pVar->vt != VT_EMPTY && pVar->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        // The new string is allocated before the old one is freed, so running out of memory leaves
        // the caller's VARIANT as it was.
        BSTR b = SysAllocStringLen(it->second.c_str(), UINT(it->second.size()));
        if (!b) return E_OUTOFMEMORY;
        // Frees the string from an earlier read, so one VARIANT can be reused for several
        // properties without a leak.
        if (pVar->vt == VT_BSTR) SysFreeString(pVar->bstrVal);
        pVar->vt = VT_BSTR;
        pVar->bstrVal = b;
        return S_OK;
    }
    // Changes this bag only. BindToStorage builds a new bag from the device's data each time, so a
    // written value is not seen through another bag.
    HRESULT Write(LPCOLESTR name, VARIANT* pVar) override {
        if (!name || !pVar) return E_POINTER;
        if (pVar->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        std::lock_guard<std::mutex> g(m_lock);
        // A null BSTR counts as an empty text. Taking the length from SysStringLen keeps
        // characters after an embedded zero.
        m_values[name] = pVar->bstrVal ? std::wstring(pVar->bstrVal, SysStringLen(pVar->bstrVal)) : L"";
        return S_OK;
    }

  private:
    std::mutex m_lock;
    std::map<std::wstring, std::wstring> m_values;
};

// Stands for one device and holds a copy of its entry, so it stays usable after the device is
// unregistered.
class DeviceMoniker : public CUnknown, public IMoniker {
  public:
    explicit DeviceMoniker(const DeviceInfo& d) : CUnknown(L"DeviceMoniker", nullptr), m_device(d) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IMoniker) return GetInterface(static_cast<IMoniker*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // The class is looked up only at this point, so a device whose class is not registered
        // enumerates normally and fails here with REGDB_E_CLASSNOTREG.
        return CoCreateInstance(m_device.clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Refusing other interfaces first avoids building a bag that could not be handed out.
        if (riid != IID_IPropertyBag && riid != IID_IUnknown) return E_NOINTERFACE;
        auto* bag = new (std::nothrow) DevicePropertyBag(m_device);
        if (!bag) return E_OUTOFMEMORY;
        HRESULT hr = bag->NonDelegatingQueryInterface(riid, ppv);
        // A failed query added no reference, so no Release will ever delete the bag and it is
        // deleted directly.
        if (FAILED(hr)) delete bag;
        return hr;
    }
    // Joins category and name, as in "@device:", the category's GUID text, a backslash and the
    // friendly name. The caller owns the returned text.
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* ppsz) override {
        if (!ppsz) return E_POINTER;
        *ppsz = copyToTaskMem(L"@device:" + GuidToString(m_device.category) + L"\\" + m_device.friendlyName);
        return *ppsz ? S_OK : E_OUTOFMEMORY;
    }

  private:
    DeviceInfo m_device;
};

// Walks a private list. m_pos is the next entry to hand out and stays between 0 and the list's
// size; the lock keeps calls from several threads from taking the same entry.
class DeviceMonikerEnum : public CUnknown, public IEnumMoniker {
  public:
    DeviceMonikerEnum(std::vector<DeviceInfo> list, size_t pos)
        : CUnknown(L"DeviceMonikerEnum", nullptr), m_list(std::move(list)), m_pos(pos) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IEnumMoniker) return GetInterface(static_cast<IEnumMoniker*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    // Fills up to celt slots, each with a reference the caller must release. With two entries
    // left, a request for three stores two, sets the fetched count to 2 and returns S_FALSE. The
    // count may be left out only when celt is 1, where the return value alone tells whether the
    // slot was filled.
    HRESULT Next(ULONG celt, IMoniker** rgelt, ULONG* pFetched) override {
        if (!rgelt || (!pFetched && celt != 1)) return E_POINTER;
        ULONG n = 0;
        std::lock_guard<std::mutex> g(m_lock);
        while (n < celt && m_pos < m_list.size()) {
            auto* m = new (std::nothrow) DeviceMoniker(m_list[m_pos]);
            // Position and count have not moved yet, so the entry that could not be made is the
            // first one tried next time.
            if (!m) break;
            m->NonDelegatingQueryInterface(IID_IMoniker, reinterpret_cast<void**>(&rgelt[n]));
            ++n;
            ++m_pos;
        }
        if (pFetched) *pFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        std::lock_guard<std::mutex> g(m_lock);
        size_t left = m_list.size() - m_pos;
        // Stops at the end: skipping five with two left moves two and returns S_FALSE.
        m_pos += std::min<size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        std::lock_guard<std::mutex> g(m_lock);
        m_pos = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumMoniker** pp) override {
        if (!pp) return E_POINTER;
        std::lock_guard<std::mutex> g(m_lock);
        // The copy starts at the current position and then advances independently.
        auto* e = new (std::nothrow) DeviceMonikerEnum(m_list, m_pos);
        if (!e) return E_OUTOFMEMORY;
        return e->NonDelegatingQueryInterface(IID_IEnumMoniker, reinterpret_cast<void**>(pp));
    }

  private:
    std::mutex m_lock;
    std::vector<DeviceInfo> m_list;
    size_t m_pos;
};

class SystemDeviceEnum : public CUnknown, public ICreateDevEnum {
  public:
    SystemDeviceEnum(LPUNKNOWN outer) : CUnknown(L"SystemDeviceEnum", outer) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_ICreateDevEnum) return GetInterface(static_cast<ICreateDevEnum*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** pp, DWORD) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        // The registry lock is held only inside this call; the enumerator takes over the copied
        // list and never needs that lock.
        std::vector<DeviceInfo> list = Platform_EnumDevices(category);
        if (list.empty()) return S_FALSE;
        auto* e = new (std::nothrow) DeviceMonikerEnum(std::move(list), 0);
        if (!e) return E_OUTOFMEMORY;
        return e->NonDelegatingQueryInterface(IID_IEnumMoniker, reinterpret_cast<void**>(pp));
    }
};

HRESULT createSystemDeviceEnum(LPUNKNOWN outer, REFIID riid, LPVOID* ppv) {
    // An owner has to ask for IUnknown, as only that query returns the inner face with this
    // object's own count. A reference on another interface would be counted on the owner instead.
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    auto* e = new (std::nothrow) SystemDeviceEnum(outer);
    if (!e) return E_OUTOFMEMORY;
    HRESULT hr = e->NonDelegatingQueryInterface(riid, ppv);
    if (FAILED(hr)) delete e;
    return hr;
}

// The comma expression registers the class as a side effect of initialising the constant, so the
// enumerator can be created without a set-up call.
[[maybe_unused]] const bool s_registered =
    (CoRegisterClass(CLSID_SystemDeviceEnum, &createSystemDeviceEnum), true);

} // namespace

DWORD Platform_RegisterDevice(REFCLSID category, LPCWSTR friendlyName, REFCLSID clsid, DWORD merit) {
    if (!friendlyName) return 0;
    std::lock_guard<std::mutex> g(devices().lock);
    DWORD cookie = devices().nextCookie++;
    devices().devices.push_back({category, friendlyName, clsid, merit, cookie});
    return cookie;
}

void Platform_UnregisterDevice(DWORD cookie) {
    std::lock_guard<std::mutex> g(devices().lock);
    auto& v = devices().devices;
    // remove_if keeps the remaining devices in registration order; a cookie that no device has
    // changes nothing.
    v.erase(std::remove_if(v.begin(), v.end(), [&](const DeviceInfo& d) { return d.cookie == cookie; }),
            v.end());
}

std::vector<DeviceInfo> Platform_EnumDevices(REFCLSID category) {
    std::lock_guard<std::mutex> g(devices().lock);
    std::vector<DeviceInfo> out;
    for (const DeviceInfo& d : devices().devices)
        if (d.category == category) out.push_back(d);
    return out;
}
