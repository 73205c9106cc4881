/*
 * Answers the two questions an encoder's output pin is asked while connecting: which media type it
 * offers and what buffer it needs.
 */
#include "GenericDShow/CommonUtils/EncoderOutput.h"

namespace Dsh {

HRESULT GetStreamOutputType(int iPosition, CMediaType* pMediaType, const GUID& subtype) {
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    if (!pMediaType) return E_POINTER;
    // The old format block must go first, since InitMediaType clears the record and the pointer to
    // the block would be lost.
    pMediaType->ResetFormatBuffer();
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Stream);
    pMediaType->SetSubtype(&subtype);
    pMediaType->SetFormatType(&FORMAT_None);
    return S_OK;
}

HRESULT RequestSingleBuffer(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest, LONG bytes) {
    if (!pAllocator || !pRequest) return E_POINTER;
    pRequest->cBuffers = 1;
    pRequest->cbBuffer = bytes;
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = pAllocator->SetProperties(pRequest, &actual);
    if (FAILED(hr)) return hr;
    // An allocator may succeed and still grant less than was asked, so the granted values are
    // compared with the request.
    if (actual.cBuffers < pRequest->cBuffers || actual.cbBuffer < pRequest->cbBuffer) return E_FAIL;
    return S_OK;
}

} // namespace Dsh
