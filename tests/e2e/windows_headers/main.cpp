// A program written as on Windows with <streams.h> only: a filter of its own on the base classes
// that offers property pages and frame stepping, in a graph that is saved, loaded, registered in
// the running object table and whose class is looked up in the registry. The checks themselves
// lie in windows_names.cpp and dshow_names.cpp, each with only the header that brings its names.
#include <streams.h>

#include <cstdio>
#include <string>

#include "names.h"

namespace {
DEFINE_GUID(CLSID_StepperFilter, 0x5E2C1A70, 0x3B1D, 0x4C2E, 0x9F, 0x10, 0x6A, 0x7B, 0x8C, 0x9D, 0xAE, 0xBF);
DEFINE_GUID(CLSID_StepperPage, 0x5E2C1A71, 0x3B1D, 0x4C2E, 0x9F, 0x10, 0x6A, 0x7B, 0x8C, 0x9D, 0xAE, 0xBF);

// A filter without pins that names one property page and steps frames.
class StepperFilter : public CBaseFilter, public ISpecifyPropertyPages, public IVideoFrameStep {
  public:
    StepperFilter() : CBaseFilter(L"Stepper", nullptr, &m_lock, CLSID_StepperFilter) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_ISpecifyPropertyPages)
            return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
        if (riid == IID_IVideoFrameStep) return GetInterface(static_cast<IVideoFrameStep*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }

    HRESULT GetPages(CAUUID* pPages) override {
        CheckPointer(pPages, E_POINTER);
        pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
        if (!pPages->pElems) return E_OUTOFMEMORY;
        pPages->cElems = 1;
        pPages->pElems[0] = CLSID_StepperPage;
        return S_OK;
    }
    HRESULT Step(DWORD, IUnknown*) override { return S_OK; }
    HRESULT CanStep(LONG bMultiple, IUnknown*) override { return bMultiple ? S_FALSE : S_OK; }
    HRESULT CancelStep() override { return S_OK; }

  private:
    CCritSec m_lock;
};

int fail(const char* what) {
    std::fprintf(stderr, "windows names: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: windows_names FOLDER");
    CoInitialize(nullptr);
    // One graph of system filters to save and load, one with the program's own filter to step.
    CComPtr<IGraphBuilder> graph, loaded, stepping;
    CComPtr<IBaseFilter> renderer;
    if (FAILED(graph.CoCreateInstance(CLSID_FilterGraph)) ||
        FAILED(loaded.CoCreateInstance(CLSID_FilterGraph)) ||
        FAILED(stepping.CoCreateInstance(CLSID_FilterGraph)) ||
        FAILED(renderer.CoCreateInstance(CLSID_NullRenderer)))
        return fail("no graph manager");
    CComPtr<IBaseFilter> stepper(new StepperFilter);
    if (FAILED(graph->AddFilter(renderer, L"Renderer")) || FAILED(stepping->AddFilter(stepper, L"Stepper")))
        return fail("IGraphBuilder::AddFilter");

    const std::string file = std::string(argv[1]) + "/names.grf";
    const std::wstring path(file.begin(), file.end());
    const char* failures[] = {
        CheckStorageRoundTrip(path.c_str(), graph, loaded),
        CheckRunningObjectTable(graph),
        CheckRegistry(CLSID_FilterGraph),
        CheckPropertyPages(stepper, CLSID_StepperPage),
        CheckFrameStep(stepping),
        CheckErrorNames(),
    };
    for (const char* failure : failures)
        if (failure) return fail(failure);
    CComPtr<IBaseFilter> found;
    if (loaded->FindFilterByName(L"Renderer", &found) != S_OK) return fail("the loaded graph");
    CoUninitialize();
    std::puts("windows names: ok");
    return 0;
}
