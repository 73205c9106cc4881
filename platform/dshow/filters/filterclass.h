// What the platform's system filters share: their class creator and their buffer request.
#pragma once
#include <new>

#include "com/unknown.h"
#include "dshow/interfaces.h"

// The tail of every filter factory: hands out the new filter f (no reference yet) through ppv
// as riid, or deletes it again. hrCreate is how its construction went: a failure deletes f and is
// the answer; no filter is E_OUTOFMEMORY unless hrCreate says otherwise.
template <class F> HRESULT HandOutFilter(F* f, HRESULT hrCreate, REFIID riid, void** ppv) {
    if (!f) return FAILED(hrCreate) ? hrCreate : E_OUTOFMEMORY;
    HRESULT hr = hrCreate;
    if (SUCCEEDED(hr)) hr = f->NonDelegatingQueryInterface(riid, ppv);
    if (FAILED(hr)) delete f;
    return hr;
}

// The class creator of a filter F constructed as F(outer, &hr): no aggregation unless IUnknown
// is asked for, and the object gone again when its construction or the query fails.
template <class F> HRESULT CreateFilterClass(LPUNKNOWN outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    auto* f = new (std::nothrow) F(outer, &hr);
    return HandOutFilter(f, hr, riid, ppv);
}

// Asks the allocator for req's buffers; E_FAIL when it grants smaller ones than asked.
inline HRESULT RequestBuffers(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* req) {
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(req, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < req->cbBuffer || actual.cBuffers < req->cBuffers ? E_FAIL : S_OK;
}
