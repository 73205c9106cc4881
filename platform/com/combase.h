// COM start-up, object creation through the class registry, and task memory.
#pragma once
#include <cstddef>
#include <string>

#include "com/unknown.h"

enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
    CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
    CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
};

#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0

// Threads need no COM start-up here; these count calls per thread only so that pairs stay
// balanced: the first CoInitialize of a thread answers S_OK, the ones after it S_FALSE (each
// still wants its CoUninitialize).
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit);
void CoUninitialize();

// Creates an object of a registered class. REGDB_E_CLASSNOTREG when no class has that id,
// E_POINTER without an out-pointer, CLASS_E_NOAGGREGATION when the class refuses an owner.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD ctx, REFIID riid, LPVOID* ppv);

// A class's creator: makes one object (aggregated under outer when given) and answers riid.
typedef HRESULT (*ClassCreator)(LPUNKNOWN outer, REFIID riid, LPVOID* ppv);

// The class registry behind CoCreateInstance. Registering an id again replaces its creator;
// the platform's system filters register themselves at load.
void CoRegisterClass(REFCLSID clsid, ClassCreator creator);
void CoUnregisterClass(REFCLSID clsid);
// The full path of the module (shared library or executable) whose code holds the class's
// creator; false for a class that is not registered.
bool Platform_ClassModulePath(REFCLSID clsid, std::wstring* path);

LPVOID CoTaskMemAlloc(size_t cb);
void CoTaskMemFree(LPVOID p);
LPVOID CoTaskMemRealloc(LPVOID p, size_t cb);
