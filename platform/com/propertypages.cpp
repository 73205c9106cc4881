/*
 * Checks the arguments, logs the request and passes it synchronously to the process-wide hook, if
 * one is set.
 */
#include "com/propertypages.h"

#include <atomic>
#include <cstdio>

#include "mfc/cstring.h"

namespace {
std::atomic<PropertyFrameHook> g_hook{nullptr};
}

void SetPropertyFrameHook(PropertyFrameHook hook) {
    g_hook.store(hook);
}

HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT, UINT, LPCOLESTR lpszCaption, ULONG cObjects,
                               LPUNKNOWN* ppUnk, ULONG cPages, LPCLSID pPageClsID, LCID, DWORD, LPVOID) {
    if ((cObjects && !ppUnk) || (cPages && !pPageClsID)) return E_POINTER;
    std::fprintf(stderr, "[Property pages] %s: %u page(s)\n",
                 CStringW(lpszCaption ? lpszCaption : L"").ToUtf8().c_str(), unsigned(cPages));
    // Loaded once into a local, so a concurrent SetPropertyFrameHook cannot clear the pointer
    // between the test and the call.
    if (PropertyFrameHook hook = g_hook.load())
        hook(hwndOwner, lpszCaption, cObjects, ppUnk, cPages, pPageClsID);
    return S_OK;
}
