// What the platform's system filters share: their class creator and their buffer request.
#pragma once
#include <new>

#include "com/unknown.h"
#include "dshow/interfaces.h"

// The class creator of a filter F constructed as F(outer, &hr): no aggregation unless IUnknown
// is asked for, and the object gone again when its construction or the query fails.
template <class F> HRESULT CreateFilterClass(LPUNKNOWN outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    auto* f = new (std::nothrow) F(outer, &hr);
    if (!f) return E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) hr = f->NonDelegatingQueryInterface(riid, ppv);
    if (FAILED(hr)) delete f;
    return hr;
}

// Asks the allocator for req's buffers; E_FAIL when it grants smaller ones than asked.
inline HRESULT RequestBuffers(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* req) {
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(req, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < req->cbBuffer || actual.cBuffers < req->cBuffers ? E_FAIL : S_OK;
}
