// AM_MEDIA_TYPE helpers and CMediaType, the media type that owns its format block.
#pragma once
#include "dshow/formats.h"
#include "dshow/types.h"
#include "dshow/uuids.h"

// Frees the format block and releases pUnk; the structure itself stays (zeroed format).
void FreeMediaType(AM_MEDIA_TYPE& mt);
// Frees a media type from CreateMediaType, an enumerator or IMediaSample::GetMediaType. NULL is
// ignored.
void DeleteMediaType(AM_MEDIA_TYPE* pmt);
// A deep copy allocated with CoTaskMemAlloc, or NULL when memory runs out.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* pSrc);
// A deep copy into *pmtTarget (whose old contents are not freed): S_OK or E_OUTOFMEMORY.
HRESULT CopyMediaType(AM_MEDIA_TYPE* pmtTarget, const AM_MEDIA_TYPE* pmtSource);

// An audio type from a wave format: MEDIATYPE_Audio, the subtype of the format tag,
// FORMAT_WaveFormatEx, fixed-size samples of nBlockAlign bytes and, when bSetFormat, the format
// as the format block (18 bytes for PCM, 18 + cbSize otherwise).
HRESULT CreateAudioMediaType(const WAVEFORMATEX* pwfx, AM_MEDIA_TYPE* pmt, BOOL bSetFormat);

// The subtype GUID of a FOURCC or a wave format tag: {fourcc-0000-0010-8000-00AA00389B71}.
class FOURCCMap : public GUID {
  public:
    FOURCCMap() : FOURCCMap(DWORD(0)) {}
    explicit FOURCCMap(DWORD fourcc);
    explicit FOURCCMap(const GUID* pGuid) : GUID(*pGuid) {}
    DWORD GetFOURCC() const { return Data1; }
    void SetFOURCC(DWORD fourcc) { Data1 = fourcc; }
};

// A media type that owns its format block: copies are deep and the destructor frees it.
class CMediaType : public AM_MEDIA_TYPE {
  public:
    // An empty type: every GUID null, fixed-size samples of 1 byte, no format.
    CMediaType();
    explicit CMediaType(const GUID* majortype);
    CMediaType(const AM_MEDIA_TYPE& rt, HRESULT* phr = nullptr);
    CMediaType(const CMediaType& rt, HRESULT* phr = nullptr);
    ~CMediaType();

    CMediaType& operator=(const CMediaType& rt);
    CMediaType& operator=(const AM_MEDIA_TYPE& rt);
    // Same major type, subtype, format type and format bytes.
    bool operator==(const CMediaType& rt) const;
    bool operator!=(const CMediaType& rt) const { return !(*this == rt); }

    HRESULT Set(const CMediaType& rt);
    HRESULT Set(const AM_MEDIA_TYPE& rt);
    // A major type is set.
    BOOL IsValid() const;

    const GUID* Type() const { return &majortype; }
    void SetType(const GUID* ptype) { majortype = *ptype; }
    const GUID* Subtype() const { return &subtype; }
    void SetSubtype(const GUID* ptype) { subtype = *ptype; }
    const GUID* FormatType() const { return &formattype; }
    void SetFormatType(const GUID* pformattype) { formattype = *pformattype; }
    BOOL IsFixedSize() const { return bFixedSizeSamples; }
    BOOL IsTemporalCompressed() const { return bTemporalCompression; }
    ULONG GetSampleSize() const;
    void SetSampleSize(ULONG sz);
    void SetVariableSize();
    void SetTemporalCompression(BOOL bCompressed);

    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    // Copies length bytes as the new format block: FALSE when memory runs out.
    BOOL SetFormat(const BYTE* pformat, ULONG length);
    // A zeroed format block of length bytes in place of the old one, or NULL (and no format)
    // when memory runs out.
    BYTE* AllocFormatBuffer(ULONG length);
    // Grows or shrinks the format block, keeping its contents.
    BYTE* ReallocFormatBuffer(ULONG length);
    // Frees the format block.
    void ResetFormatBuffer();
    // Frees the format and empties the type as the default constructor does.
    void InitMediaType();

    // The type agrees with every field that pPartial sets (null GUIDs match anything; a format
    // type, when set, must match with its format bytes).
    BOOL MatchesPartial(const CMediaType* pPartial) const;
    // No major type or no format type.
    BOOL IsPartiallySpecified() const;
};
