#include "mfc/resources.h"

#include <atomic>

namespace {
char g_libraryModule; // the library's module handle is this address
std::atomic<HINSTANCE> g_resources{&g_libraryModule};
} // namespace

HINSTANCE AfxGetResourceHandle() {
    return g_resources.load();
}
void AfxSetResourceHandle(HINSTANCE hInstResource) {
    g_resources.store(hInstResource);
}
