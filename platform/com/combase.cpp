/*
 * Maps class ids to creator functions and makes objects through them. CoRegisterClass fills a
 * process-wide map under a mutex; CoCreateInstance looks the creator up there and lets it build
 * the object and answer the interface. The same entry tells Platform_ClassModulePath which loaded
 * module holds the creator's code. COM start-up is only a counter per thread, and task memory
 * comes from the C heap.
 */
#include "com/combase.h"

#include "mfc/cstring.h"

#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex lock;
    std::map<GUID, ClassCreator> classes;
};
// Built on first use, so static initialisers in other source files can register classes whatever
// order they run in.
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
    // The old count decides: the first call sees 0 and gives S_OK, the second sees 1 and gives
    // S_FALSE.
    return t_comInits++ == 0 ? S_OK : S_FALSE;
}
HRESULT CoInitializeEx(LPVOID reserved, DWORD) {
    return CoInitialize(reserved);
}
void CoUninitialize() {
    // A surplus call leaves the count at 0, so the next CoInitialize still answers S_OK.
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

namespace {
// The file of the loaded object that holds an address; the executable has no name of its own in
// the loader's list and is found through /proc/self/exe.
struct ModuleSearch {
    uintptr_t address;
    std::string file;
    bool found;
};
// Called by dl_iterate_phdr for each loaded object; a non-zero return ends the walk.
int findModule(dl_phdr_info* info, size_t, void* data) {
    auto* s = static_cast<ModuleSearch*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        // The segment's end is exclusive: loaded at 0x7000 with p_vaddr 0x1000 and p_memsz 0x500,
        // it covers 0x8000 to 0x84FF.
        if (s->address < start || s->address >= start + ph.p_memsz) continue;
        s->file = info->dlpi_name ? info->dlpi_name : "";
        s->found = true;
        return 1;
    }
    return 0;
}
} // namespace

bool Platform_ClassModulePath(REFCLSID clsid, std::wstring* path) {
    ClassCreator creator = nullptr;
    {
        std::lock_guard<std::mutex> g(registry().lock);
        auto it = registry().classes.find(clsid);
        if (it != registry().classes.end()) creator = it->second;
    }
    if (!creator || !path) return false;
    ModuleSearch s{reinterpret_cast<uintptr_t>(creator), "", false};
    dl_iterate_phdr(&findModule, &s);
    std::string file = s.file;
    if (file.empty()) {
        char exe[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        // readlink writes no terminator, so the length comes from its result.
        if (n > 0) file.assign(exe, size_t(n));
    } else if (char* real = realpath(file.c_str(), nullptr)) {
        // realpath allocates the result, which must be freed; if it fails, the loader's own name
        // is kept.
        file = real;
        std::free(real);
    }
    *path = CStringW::FromUtf8(file).GetString();
    return true;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The creator is copied out and called after the lock is dropped. A creator may itself create
    // or register classes, and the mutex is not recursive, so calling it under the lock could
    // deadlock.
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
    // malloc(0) may return null; asking for one byte makes null mean failure only.
    return std::malloc(cb ? cb : 1);
}
void CoTaskMemFree(LPVOID p) {
    std::free(p);
}
LPVOID CoTaskMemRealloc(LPVOID p, size_t cb) {
    return std::realloc(p, cb ? cb : 1);
}
