#include "com/combase.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex lock;
    std::map<GUID, ClassCreator> classes;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

namespace {
// How often this thread has initialised COM and not yet uninitialised it.
thread_local int t_comInits = 0;
} // namespace

HRESULT CoInitialize(LPVOID) {
    return t_comInits++ == 0 ? S_OK : S_FALSE;
}
HRESULT CoInitializeEx(LPVOID reserved, DWORD) {
    return CoInitialize(reserved);
}
void CoUninitialize() {
    if (t_comInits > 0) --t_comInits;
}

void CoRegisterClass(REFCLSID clsid, ClassCreator creator) {
    std::lock_guard<std::mutex> g(registry().lock);
    registry().classes[clsid] = creator;
}

void CoUnregisterClass(REFCLSID clsid) {
    std::lock_guard<std::mutex> g(registry().lock);
    registry().classes.erase(clsid);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ClassCreator creator = nullptr;
    {
        std::lock_guard<std::mutex> g(registry().lock);
        auto it = registry().classes.find(clsid);
        if (it != registry().classes.end()) creator = it->second;
    }
    if (!creator) return REGDB_E_CLASSNOTREG;
    return creator(outer, riid, ppv);
}

LPVOID CoTaskMemAlloc(size_t cb) {
    return std::malloc(cb ? cb : 1);
}
void CoTaskMemFree(LPVOID p) {
    std::free(p);
}
LPVOID CoTaskMemRealloc(LPVOID p, size_t cb) {
    return std::realloc(p, cb ? cb : 1);
}
