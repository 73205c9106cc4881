// <strmif.h> alone: the DirectShow interfaces and the COM interfaces they build on.
#include <strmif.h>

HRESULT UsesStrmif(IGraphBuilder* graph, IBaseFilter* filter) {
    IEnumPins* pins = nullptr;
    HRESULT hr = filter->EnumPins(&pins);
    IPin* pin = nullptr;
    // S_FALSE from Next is also a success code but means that fewer pins came than asked for, so
    // only S_OK proves that pin is set. The count of fetched pins may be null because just one is
    // requested.
    if (SUCCEEDED(hr) && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION dir = PINDIR_INPUT;
        pin->QueryDirection(&dir);
        AM_MEDIA_TYPE mt = {};
        pin->ConnectionMediaType(&mt);
        pin->Release();
    }
    // pins stays null when EnumPins fails.
    if (pins) pins->Release();
    IMediaSeeking* seeking = nullptr;
    IVideoFrameStep* step = nullptr;
    IPersistStream* persist = nullptr;
    ISpecifyPropertyPages* pages = nullptr;
    IFileSinkFilter* sink = nullptr;
    ICreateDevEnum* devices = nullptr;
    // The results of these queries are not checked: an interface the object lacks leaves its
    // pointer null, and the uses below test for that.
    graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    graph->QueryInterface(IID_IVideoFrameStep, reinterpret_cast<void**>(&step));
    graph->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages));
    filter->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
    CAUUID list = {0, nullptr};
    if (pages) pages->GetPages(&list);
    // With frame stepping on offer, the answer of CanStep replaces that of EnumPins as the result.
    if (step) hr = step->CanStep(0, nullptr);
    REFERENCE_TIME duration = 0;
    if (seeking) seeking->GetDuration(&duration);
    return devices ? E_FAIL : hr;
}
