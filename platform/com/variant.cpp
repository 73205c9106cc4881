/*
 * Allocates and frees length-prefixed strings, and gives VARIANTs their ownership rules on top of
 * them. The string functions share one block layout, reached through lengthField, so a BSTR must
 * come from here and go back through SysFreeString. Copying a variant clears the target first,
 * then takes a new string or reference of its own.
 */
#include "com/variant.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {
// The allocation holds 8 bytes (the length in its upper half, so that the characters stay
// aligned), the characters and a NUL.
constexpr size_t kHeader = 8;

UINT& lengthField(BSTR b) {
    return *reinterpret_cast<UINT*>(reinterpret_cast<BYTE*>(b) - sizeof(UINT));
}
} // namespace

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
    // The bound keeps header, characters and NUL together within 0x7FFFFFFF bytes, so the byte
    // length fits its UINT field.
    if (cch > (0x7FFFFFFFu - kHeader) / sizeof(OLECHAR) - 1) return nullptr;
    size_t bytes = size_t(cch) * sizeof(OLECHAR);
    BYTE* block = static_cast<BYTE*>(std::malloc(kHeader + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    BSTR b = reinterpret_cast<BSTR>(block + kHeader);
    lengthField(b) = UINT(bytes);
    if (pch)
        std::memcpy(b, pch, bytes);
    else
        std::memset(b, 0, bytes);
    b[cch] = 0;
    return b;
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, UINT(std::wcslen(psz)));
}

void SysFreeString(BSTR bstr) {
    if (bstr) std::free(reinterpret_cast<BYTE*>(bstr) - kHeader);
}

UINT SysStringByteLen(BSTR bstr) {
    return bstr ? lengthField(bstr) : 0;
}
UINT SysStringLen(BSTR bstr) {
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

void VariantInit(VARIANTARG* pvarg) {
    if (!pvarg) return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    if (pvarg->vt == VT_BSTR)
        SysFreeString(pvarg->bstrVal);
    else if (pvarg->vt == VT_UNKNOWN && pvarg->punkVal)
        pvarg->punkVal->Release();
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    // Without this check the clear below would destroy the source before it is read.
    if (pvargDest == pvargSrc) return S_OK;
    VariantClear(pvargDest);
    *pvargDest = *pvargSrc;
    if (pvargSrc->vt == VT_BSTR && pvargSrc->bstrVal) {
        // The assignment copied the source's pointer; the target gets its own string, made with
        // the stored length so that embedded NULs survive.
        pvargDest->bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
        if (!pvargDest->bstrVal) {
            VariantInit(pvargDest);
            return E_OUTOFMEMORY;
        }
    } else if (pvargSrc->vt == VT_UNKNOWN && pvargSrc->punkVal) {
        pvargSrc->punkVal->AddRef();
    }
    return S_OK;
}
