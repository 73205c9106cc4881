/*
 * Ends a stream by accepting whatever arrives and answering S_OK for each sample without reading
 * it, while CBaseRenderer does the rest.
 */
#include "dshow/filters/nullrenderer.h"

#include <new>

#include "com/devenum.h"
#include "dshow/filters/filterclass.h"
#include "dshow/renderer.h"

namespace {

class NullRenderer : public CBaseRenderer {
  public:
    NullRenderer(LPUNKNOWN outer, HRESULT* phr)
        : CBaseRenderer(CLSID_NullRenderer, L"Null Renderer", outer, phr) {}
    // Only a null pointer is refused; the type itself is never looked at.
    HRESULT CheckMediaType(const CMediaType* pmt) override { return pmt ? S_OK : E_POINTER; }
    HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
};

// Registers the class and its category entry during static initialization.
[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_NullRenderer, &CreateNullRenderer);
    Platform_RegisterDevice(CLSID_LegacyAmFilterCategory, L"Null Renderer", CLSID_NullRenderer,
                            MERIT_DO_NOT_USE);
    return true;
}();

} // namespace

HRESULT CreateNullRenderer(LPUNKNOWN outer, REFIID riid, void** ppv) {
    return CreateFilterClass<NullRenderer>(outer, riid, ppv);
}
