/*
 * Manages the memory and references behind AM_MEDIA_TYPE, as free functions and as the owning
 * class CMediaType. A media type owns its format block, allocated with CoTaskMemAlloc, and one
 * reference on pUnk. CopyMediaType duplicates both and FreeMediaType gives both up; the class's
 * copying, assignment and destruction rest on this pair. The format methods keep pbFormat and
 * cbFormat in step, so that a NULL block goes with a length of 0.
 */
#include "dshow/mediatype.h"

#include <cstring>

#include "com/combase.h"

// Releases what the structure owns, not the structure itself. The cleared fields make a second
// call harmless.
void FreeMediaType(AM_MEDIA_TYPE& mt) {
    if (mt.cbFormat != 0 || mt.pbFormat) CoTaskMemFree(mt.pbFormat);
    mt.cbFormat = 0;
    mt.pbFormat = nullptr;
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return;
    FreeMediaType(*pmt);
    CoTaskMemFree(pmt);
}

// Overwrites the target without freeing it, so anything the target owned must be released first,
// as Set does.
HRESULT CopyMediaType(AM_MEDIA_TYPE* pmtTarget, const AM_MEDIA_TYPE* pmtSource) {
    if (!pmtTarget || !pmtSource) return E_POINTER;
    if (pmtTarget == pmtSource) return S_OK;
    *pmtTarget = *pmtSource;
    if (pmtSource->cbFormat != 0 && pmtSource->pbFormat) {
        pmtTarget->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(pmtSource->cbFormat));
        if (!pmtTarget->pbFormat) {
            // The plain copy above also took the source's length and pUnk. Clearing them leaves a
            // target that owns nothing, so freeing it later cannot drop a reference it never
            // added.
            pmtTarget->cbFormat = 0;
            pmtTarget->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(pmtTarget->pbFormat, pmtSource->pbFormat, pmtSource->cbFormat);
    } else {
        pmtTarget->cbFormat = 0;
        pmtTarget->pbFormat = nullptr;
    }
    // Both structures now hold the same pUnk, and each will release it once.
    if (pmtTarget->pUnk) pmtTarget->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* pSrc) {
    if (!pSrc) return nullptr;
    auto* pmt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!pmt) return nullptr;
    if (FAILED(CopyMediaType(pmt, pSrc))) {
        CoTaskMemFree(pmt);
        return nullptr;
    }
    return pmt;
}

// The previous contents of pmt are overwritten, not freed. With bSetFormat false, pbFormat and
// cbFormat stay as the caller left them.
HRESULT CreateAudioMediaType(const WAVEFORMATEX* pwfx, AM_MEDIA_TYPE* pmt, BOOL bSetFormat) {
    if (!pwfx || !pmt) return E_POINTER;
    pmt->majortype = MEDIATYPE_Audio;
    // The extension of WAVEFORMATEXTENSIBLE takes 22 bytes, so a smaller cbSize means SubFormat is
    // not there to read.
    if (pwfx->wFormatTag == WAVE_FORMAT_EXTENSIBLE && pwfx->cbSize >= 22)
        pmt->subtype = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(pwfx)->SubFormat;
    else
        pmt->subtype = FOURCCMap(pwfx->wFormatTag);
    pmt->formattype = FORMAT_WaveFormatEx;
    pmt->bFixedSizeSamples = TRUE;
    pmt->bTemporalCompression = FALSE;
    pmt->lSampleSize = pwfx->nBlockAlign;
    pmt->pUnk = nullptr;
    if (bSetFormat) {
        // cbSize counts the bytes after WAVEFORMATEX. It is ignored for PCM, so just the base
        // structure is read and the copy's cbSize is set to 0 below.
        ULONG size = sizeof(WAVEFORMATEX) + (pwfx->wFormatTag == WAVE_FORMAT_PCM ? 0 : pwfx->cbSize);
        pmt->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
        if (!pmt->pbFormat) {
            pmt->cbFormat = 0;
            return E_OUTOFMEMORY;
        }
        std::memcpy(pmt->pbFormat, pwfx, size);
        if (pwfx->wFormatTag == WAVE_FORMAT_PCM) reinterpret_cast<WAVEFORMATEX*>(pmt->pbFormat)->cbSize = 0;
        pmt->cbFormat = size;
    }
    return S_OK;
}

// Puts the code in the first field of a fixed GUID pattern: tag 1 gives
// 00000001-0000-0010-8000-00AA00389B71.
FOURCCMap::FOURCCMap(DWORD fourcc)
    : GUID{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}} {}

namespace {
// Overwrites the pointers without freeing them, so it may run only on a type that owns nothing.
void emptyType(AM_MEDIA_TYPE& mt) {
    std::memset(&mt, 0, sizeof mt);
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = 1;
}
} // namespace

CMediaType::CMediaType() : AM_MEDIA_TYPE() {
    emptyType(*this);
}

CMediaType::CMediaType(const GUID* type) : CMediaType() {
    if (type) majortype = *type;
}

// phr is written only on failure, so the caller must initialise it. A failed copy leaves an empty
// type that can still be destroyed.
CMediaType::CMediaType(const AM_MEDIA_TYPE& rt, HRESULT* phr) : CMediaType() {
    if (&rt != this && FAILED(CopyMediaType(this, &rt))) {
        emptyType(*this);
        if (phr) *phr = E_OUTOFMEMORY;
    }
}

CMediaType::CMediaType(const CMediaType& rt, HRESULT* phr)
    : CMediaType(static_cast<const AM_MEDIA_TYPE&>(rt), phr) {}

CMediaType::~CMediaType() {
    FreeMediaType(*this);
}

CMediaType& CMediaType::operator=(const CMediaType& rt) {
    Set(rt);
    return *this;
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& rt) {
    Set(rt);
    return *this;
}

HRESULT CMediaType::Set(const CMediaType& rt) {
    return Set(static_cast<const AM_MEDIA_TYPE&>(rt));
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& rt) {
    // Assigning a type to itself must stop here, or the next step would free the format about to
    // be copied.
    if (&rt == this) return S_OK;
    FreeMediaType(*this);
    HRESULT hr = CopyMediaType(this, &rt);
    // The old contents are already gone, so a failed Set leaves an empty type, not the former one.
    if (FAILED(hr)) emptyType(*this);
    return hr;
}

// Sample size, the two flags and pUnk take no part in the comparison.
bool CMediaType::operator==(const CMediaType& rt) const {
    return majortype == rt.majortype && subtype == rt.subtype && formattype == rt.formattype &&
           cbFormat == rt.cbFormat && (cbFormat == 0 || std::memcmp(pbFormat, rt.pbFormat, cbFormat) == 0);
}

BOOL CMediaType::IsValid() const {
    return majortype != GUID_NULL;
}

ULONG CMediaType::GetSampleSize() const {
    return IsFixedSize() ? lSampleSize : 0;
}

void CMediaType::SetSampleSize(ULONG sz) {
    if (sz == 0) {
        SetVariableSize();
    } else {
        bFixedSizeSamples = TRUE;
        lSampleSize = sz;
    }
}

// lSampleSize keeps its old value; the flag alone marks the size as variable.
void CMediaType::SetVariableSize() {
    bFixedSizeSamples = FALSE;
}

void CMediaType::SetTemporalCompression(BOOL bCompressed) {
    bTemporalCompression = bCompressed;
}

BOOL CMediaType::SetFormat(const BYTE* pformat, ULONG length) {
    if (length && !pformat) return FALSE;
    // AllocFormatBuffer also returns NULL for length 0, which here means a cleared format and
    // success. It frees the old block first, so pformat must not point into it.
    if (!AllocFormatBuffer(length) && length) return FALSE;
    if (length) std::memcpy(pbFormat, pformat, length);
    return TRUE;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
    ResetFormatBuffer();
    if (length == 0) return nullptr;
    pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (!pbFormat) return nullptr;
    std::memset(pbFormat, 0, length);
    cbFormat = length;
    return pbFormat;
}

BYTE* CMediaType::ReallocFormatBuffer(ULONG length) {
    if (length == 0) {
        ResetFormatBuffer();
        return nullptr;
    }
    // Allocating before freeing keeps the old block intact on failure. Growing from 40 to 60 bytes
    // keeps the 40 and zeroes the other 20; shrinking from 60 to 40 drops the last 20.
    auto* p = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (!p) return nullptr;
    std::memset(p, 0, length);
    if (pbFormat) std::memcpy(p, pbFormat, cbFormat < length ? cbFormat : length);
    CoTaskMemFree(pbFormat);
    pbFormat = p;
    cbFormat = length;
    return p;
}

void CMediaType::ResetFormatBuffer() {
    CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

void CMediaType::InitMediaType() {
    FreeMediaType(*this);
    emptyType(*this);
}

// GUID_NULL in pPartial matches anything. The format bytes count only when pPartial names a
// formattype, and then length and contents must be equal: an empty block does not match one of 40
// bytes.
BOOL CMediaType::MatchesPartial(const CMediaType* pPartial) const {
    if (!pPartial) return TRUE;
    if (pPartial->majortype != GUID_NULL && majortype != pPartial->majortype) return FALSE;
    if (pPartial->subtype != GUID_NULL && subtype != pPartial->subtype) return FALSE;
    if (pPartial->formattype != GUID_NULL) {
        if (formattype != pPartial->formattype || cbFormat != pPartial->cbFormat) return FALSE;
        if (cbFormat && std::memcmp(pbFormat, pPartial->pbFormat, cbFormat) != 0) return FALSE;
    }
    return TRUE;
}

// A missing subtype alone does not make the type partial.
BOOL CMediaType::IsPartiallySpecified() const {
    return majortype == GUID_NULL || formattype == GUID_NULL;
}
