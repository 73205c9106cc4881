// CTransInPlaceFilter: a transform that works on each sample where it is and hands the same
// sample on. Its pins are "Input" and "Output"; the output carries the input's media type.
//
// The output pin offers the input's allocator downstream, so samples pass through without a
// copy. When downstream insists on its own allocator, each sample is copied into a sample of
// that allocator before Transform.
//
// A derived filter answers CheckInputType and Transform(sample): S_OK delivers the sample,
// S_FALSE drops it (S_OK upstream, EC_QUALITY_CHANGE once per run), a failure goes upstream.
#pragma once
#include "dshow/transform.h"

class CTransInPlaceFilter;

class CTransInPlaceInputPin : public CTransformInputPin {
  public:
    CTransInPlaceInputPin(LPCWSTR pObjectName, CTransInPlaceFilter* pFilter, HRESULT* phr, LPCWSTR pName);
    // CheckInputType, and the downstream pin must accept the type when the output is connected.
    HRESULT CheckMediaType(const CMediaType* pmt) override;

  protected:
    CTransInPlaceFilter* m_pTIPFilter;
};

class CTransInPlaceOutputPin : public CTransformOutputPin {
  public:
    CTransInPlaceOutputPin(LPCWSTR pObjectName, CTransInPlaceFilter* pFilter, HRESULT* phr, LPCWSTR pName);
    // Only the input's type.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    // The input's allocator first.
    HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) override;

  protected:
    CTransInPlaceFilter* m_pTIPFilter;
};

class CTransInPlaceFilter : public CTransformFilter {
  public:
    // bModifiesData: whether Transform changes the sample's data.
    CTransInPlaceFilter(LPCWSTR pName, LPUNKNOWN pUnk, REFCLSID clsid, HRESULT* phr,
                        bool bModifiesData = true);

    CBasePin* GetPin(int n) override;

    // Any pair of types (the output's type is the input's): S_OK.
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    // Not used by the pins: E_UNEXPECTED.
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    // For a downstream allocator of its own: at least the input allocator's count and size.
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) override;

    HRESULT Receive(IMediaSample* pSample) override;

    // Works on the sample in place.
    virtual HRESULT Transform(IMediaSample* pSample) = 0;
    using CTransformFilter::Transform;

  protected:
    friend class CTransInPlaceInputPin;
    friend class CTransInPlaceOutputPin;

    // A sample of the output allocator with the data, times, flags and type of pSource; NULL
    // when none can be had or the data does not fit.
    IMediaSample* Copy(IMediaSample* pSource);
    bool UsingDifferentAllocators() const;

    bool m_bModifiesData;
};
