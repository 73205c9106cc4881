// The graph's IVideoFrameStep: each call goes to the step object given, else to the first filter
// of the graph that steps frames itself.
#include "dshow/filtergraph.h"

namespace {

// An object that is NULL or lacks the interface gives an empty pointer. On success the reference
// added by QueryInterface belongs to the returned CComPtr.
CComPtr<IVideoFrameStep> stepperOf(IUnknown* object) {
    CComPtr<IVideoFrameStep> step;
    if (object) object->QueryInterface(IID_IVideoFrameStep, reinterpret_cast<void**>(&step));
    return step;
}

CComPtr<IVideoFrameStep> firstStepper(IFilterGraph* graph) {
    CComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(&filters)) || !filters) return nullptr;
    // Next writes a counted reference into f, so f.Release() must empty it before the following
    // round.
    for (CComPtr<IBaseFilter> f; filters->Next(1, &f, nullptr) == S_OK && f; f.Release())
        if (CComPtr<IVideoFrameStep> step = stepperOf(f)) return step;
    return nullptr;
}

} // namespace

HRESULT FilterGraph::Step(DWORD dwFrames, IUnknown* pStepObject) {
    CComPtr<IVideoFrameStep> step = pStepObject ? stepperOf(pStepObject) : firstStepper(this);
    // A given object that cannot step does not fall back to the graph's filters: it yields
    // E_NOINTERFACE, while E_NOTIMPL means that no filter steps.
    if (!step) return pStepObject ? E_NOINTERFACE : E_NOTIMPL;
    return step->Step(dwFrames, nullptr);
}

HRESULT FilterGraph::CanStep(LONG bMultiple, IUnknown* pStepObject) {
    CComPtr<IVideoFrameStep> step = pStepObject ? stepperOf(pStepObject) : firstStepper(this);
    if (!step) return pStepObject ? E_NOINTERFACE : E_NOTIMPL;
    return step->CanStep(bMultiple, nullptr);
}

HRESULT FilterGraph::CancelStep() {
    CComPtr<IVideoFrameStep> step = firstStepper(this);
    // Without a stepper there is nothing to cancel, which counts as success.
    return step ? step->CancelStep() : S_OK;
}
