/*
 * Connects and runs a filter whose two pins share one media type and, where downstream agrees, one
 * allocator. While connecting, the input pin settles the type, the output pin repeats it, and
 * DecideAllocator tries the upstream allocator before turning to the base class. While streaming,
 * Receive compares the two allocators, copies the sample if they differ, runs the derived class's
 * Transform and delivers the result. The pins reach each other through the filter's m_pInput and
 * m_pOutput, which GetPin creates as a pair.
 */
#include "dshow/transinplace.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "com/comptr.h"

// --- Pins -----------------------------------------------------------------------------------

CTransInPlaceInputPin::CTransInPlaceInputPin(LPCWSTR pObjectName, CTransInPlaceFilter* pFilter, HRESULT* phr,
                                             LPCWSTR pName)
    : CTransformInputPin(pObjectName, pFilter, phr, pName), m_pTIPFilter(pFilter) {}

HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* pmt) {
    HRESULT hr = m_pTIPFilter->CheckInputType(pmt);
    if (hr != S_OK) return hr;
    CTransformOutputPin* out = m_pTIPFilter->m_pOutput;
    // Any answer but S_OK counts as a refusal, S_FALSE included, so SUCCEEDED would be too weak a
    // test here.
    if (out && out->IsConnected())
        return out->GetConnected()->QueryAccept(pmt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

CTransInPlaceOutputPin::CTransInPlaceOutputPin(LPCWSTR pObjectName, CTransInPlaceFilter* pFilter,
                                               HRESULT* phr, LPCWSTR pName)
    : CTransformOutputPin(pObjectName, pFilter, phr, pName), m_pTIPFilter(pFilter) {}

HRESULT CTransInPlaceOutputPin::CheckMediaType(const CMediaType* pmt) {
    CTransformInputPin* in = m_pTIPFilter->m_pInput;
    // The input has to be connected first; until then there is no type to compare with.
    if (!in->IsConnected()) return E_INVALIDARG;
    return *pmt == in->CurrentMediaType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTransInPlaceOutputPin::GetMediaType(int iPosition, CMediaType* pMediaType) {
    CTransformInputPin* in = m_pTIPFilter->m_pInput;
    // VFW_S_NO_MORE_ITEMS is a success code, so a caller must test for S_OK before it uses
    // pMediaType.
    if (!in->IsConnected()) return VFW_S_NO_MORE_ITEMS;
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    return pMediaType->Set(in->CurrentMediaType());
}

HRESULT CTransInPlaceOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) {
    if (!pPin || !ppAlloc) return E_POINTER;
    IMemAllocator* upstream = m_pTIPFilter->m_pInput->PeekAllocator();
    // NotifyAllocator gives the downstream pin the chance to refuse; on refusal the choice passes
    // to the base class.
    if (upstream && SUCCEEDED(pPin->NotifyAllocator(upstream, m_pTIPFilter->m_pInput->IsReadOnly()))) {
        if (*ppAlloc) (*ppAlloc)->Release();
        *ppAlloc = upstream;
        // The caller releases *ppAlloc later, so the borrowed pointer needs a reference of its
        // own.
        upstream->AddRef();
        return S_OK;
    }
    return CTransformOutputPin::DecideAllocator(pPin, ppAlloc);
}

// --- CTransInPlaceFilter --------------------------------------------------------------------

CTransInPlaceFilter::CTransInPlaceFilter(LPCWSTR pName, LPUNKNOWN pUnk, REFCLSID clsid, HRESULT*,
                                         bool bModifiesData)
    : CTransformFilter(pName, pUnk, clsid), m_bModifiesData(bModifiesData) {}

// Both pins are made on the first request, under the filter lock, and exist together or not at
// all: if the second allocation fails the first is undone, and a later call tries again. The other
// methods use m_pInput unchecked and so rely on this having run.
CBasePin* CTransInPlaceFilter::GetPin(int n) {
    CAutoLock lock(&m_csFilter);
    if (!m_pInput) {
        HRESULT hr = S_OK;
        m_pInput = new (std::nothrow) CTransInPlaceInputPin(L"TransInPlace input pin", this, &hr, L"Input");
        if (!m_pInput) return nullptr;
        m_pOutput =
            new (std::nothrow) CTransInPlaceOutputPin(L"TransInPlace output pin", this, &hr, L"Output");
        if (!m_pOutput) {
            delete m_pInput;
            m_pInput = nullptr;
            return nullptr;
        }
    }
    if (n == 0) return m_pInput;
    if (n == 1) return m_pOutput;
    return nullptr;
}

HRESULT CTransInPlaceFilter::CheckTransform(const CMediaType*, const CMediaType*) {
    return S_OK;
}

HRESULT CTransInPlaceFilter::GetMediaType(int, CMediaType*) {
    return E_UNEXPECTED;
}

HRESULT CTransInPlaceFilter::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) {
    if (!m_pInput->IsConnected()) return E_UNEXPECTED;
    if (!pAlloc || !pProperties) return E_POINTER;
    ALLOCATOR_PROPERTIES want = {1, 1, 1, 0};
    if (IMemAllocator* upstream = m_pInput->PeekAllocator()) upstream->GetProperties(&want);
    // The larger demand wins: 4 upstream buffers of 4096 bytes and a request for 2 of 8192 give 4
    // of 8192. Zeros on both sides still give 1. Alignment and prefix come from the request alone.
    want.cBuffers = std::max({want.cBuffers, pProperties->cBuffers, LONG(1)});
    want.cbBuffer = std::max({want.cbBuffer, pProperties->cbBuffer, LONG(1)});
    want.cbAlign = std::max(pProperties->cbAlign, LONG(1));
    want.cbPrefix = pProperties->cbPrefix;
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    // SetProperties can succeed and still grant less. With smaller buffers than upstream's, Copy
    // could meet samples that do not fit.
    if (actual.cBuffers < want.cBuffers || actual.cbBuffer < want.cbBuffer) return E_FAIL;
    return S_OK;
}

bool CTransInPlaceFilter::UsingDifferentAllocators() const {
    return m_pInput->PeekAllocator() != m_pOutput->PeekAllocator();
}

// The times and the type change come from the input pin's current sample properties, so pSource
// must be the sample being received. The caller owns the one reference on the result.
IMediaSample* CTransInPlaceFilter::Copy(IMediaSample* pSource) {
    AM_SAMPLE2_PROPERTIES* const props = m_pInput->SampleProps();
    bool timeValid = props->dwSampleFlags & AM_SAMPLE_TIMEVALID;
    bool stopValid = props->dwSampleFlags & AM_SAMPLE_STOPVALID;
    IMediaSample* dest = nullptr;
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&dest, timeValid ? &props->tStart : nullptr,
                                              timeValid && stopValid ? &props->tStop : nullptr, 0);
    if (FAILED(hr) || !dest) return nullptr;
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    LONG length = pSource->GetActualDataLength();
    // From here on a failure must release dest, or its buffer would never return to the allocator.
    if (FAILED(pSource->GetPointer(&from)) || FAILED(dest->GetPointer(&to)) || length > dest->GetSize()) {
        dest->Release();
        return nullptr;
    }
    if (length > 0) std::memcpy(to, from, size_t(length));
    dest->SetActualDataLength(length);
    if (timeValid) dest->SetTime(&props->tStart, stopValid ? &props->tStop : nullptr);
    dest->SetSyncPoint(pSource->IsSyncPoint() == S_OK);
    dest->SetPreroll(pSource->IsPreroll() == S_OK);
    dest->SetDiscontinuity(pSource->IsDiscontinuity() == S_OK);
    if ((props->dwSampleFlags & AM_SAMPLE_TYPECHANGED) && props->pMediaType)
        dest->SetMediaType(props->pMediaType);
    LONGLONG mediaStart, mediaEnd;
    if (pSource->GetMediaTime(&mediaStart, &mediaEnd) == S_OK) dest->SetMediaTime(&mediaStart, &mediaEnd);
    return dest;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* pSample) {
    AM_SAMPLE2_PROPERTIES* const props = m_pInput->SampleProps();
    // Samples of other streams bypass Transform and the copy, even when the allocators differ.
    if (props->dwStreamId != AM_STREAM_MEDIA) return m_pOutput->Deliver(pSample);
    const bool copied = UsingDifferentAllocators();
    IMediaSample* sample = pSample;
    if (copied) {
        sample = Copy(pSample);
        if (!sample) return E_UNEXPECTED;
    }
    HRESULT hr = Transform(sample);
    // Any result other than S_OK and S_FALSE is returned as it is, with nothing delivered.
    if (hr == S_OK) {
        hr = m_pOutput->Deliver(sample);
        m_bSampleSkipped = FALSE;
    } else if (hr == S_FALSE) {
        m_bSampleSkipped = TRUE;
        if (!m_bQualityChanged) {
            NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
            m_bQualityChanged = TRUE;
        }
        // Upstream would read S_FALSE from Receive as a request to stop sending, so a dropped
        // sample reports success.
        hr = S_OK;
    }
    // This gives up the reference from Copy; pSample itself stays the caller's.
    if (copied) sample->Release();
    return hr;
}
