// A graph tool built outside the source tree against the installed package only: it calls the
// DirectShow utility library that liborvantis.so exports, through the installed headers.
#include <cstdio>
#include <string>

#include "GenericDShow/CommonUtils/GraphFiles.h"
#include "GenericDShow/CommonUtils/PinUtils.h"
#include "GenericDShow/CommonUtils/RotUtils.h"
#include "dshow/dshow.h"
#include "mfc/cstring.h"

namespace {
int fail(const char* what) {
    std::fprintf(stderr, "graph tool: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: graph_tool FILE");
    CStringW path = CStringW::FromUtf8(argv[1]);
    CComPtr<IGraphBuilder> graph, loaded;
    CComPtr<IBaseFilter> renderer;
    if (FAILED(graph.CoCreateInstance(CLSID_FilterGraph)) ||
        FAILED(loaded.CoCreateInstance(CLSID_FilterGraph)) ||
        FAILED(renderer.CoCreateInstance(CLSID_NullRenderer)))
        return fail("no graph manager");
    graph->AddFilter(renderer, L"Renderer");
    ULONG pins = 0;
    if (Dsh::CountPins(renderer, &pins) != S_OK || pins != 1) return fail("CountPins");
    if (Dsh::SaveGraphToFile(graph, path) != S_OK) return fail("SaveGraphToFile");
    if (Dsh::LoadGraphFromFile(loaded, path) != S_OK) return fail("LoadGraphFromFile");
    CComPtr<IBaseFilter> found;
    if (loaded->FindFilterByName(L"Renderer", &found) != S_OK) return fail("the loaded graph");
    DWORD cookie = 0;
    if (Dsh::AddGraphToRot(loaded, &cookie) != S_OK) return fail("AddGraphToRot");
    Dsh::RevokeGraphFromRot(cookie);
    std::puts("graph tool: ok");
    return 0;
}
