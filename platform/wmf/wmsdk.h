// The Windows Media Format runtime's profile side: the profile manager, which loads a profile
// from its XML text form, and the profile with its stream configurations.
//
// What a profile text may hold is described with ParseWmProfile (wmf/wmprofiledata.h).
#pragma once
#include "com/unknown.h"

DEFINE_GUID(IID_IWMProfileManager, 0xD16679F2, 0x6CA0, 0x472D, 0x8D, 0x31, 0x2F, 0x5D, 0x55, 0xAE, 0xE1,
            0x55);
DEFINE_GUID(IID_IWMProfile, 0x96406BDB, 0x2B2B, 0x11D3, 0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF);
DEFINE_GUID(IID_IWMStreamConfig, 0x96406BDC, 0x2B2B, 0x11D3, 0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF);

// The encoder a profile's stream asks for is not installed (found when a writer takes the profile).
#define NS_E_AUDIO_CODEC_NOT_INSTALLED ((HRESULT)0xC00D0BBCL)
#define NS_E_VIDEO_CODEC_NOT_INSTALLED ((HRESULT)0xC00D0BBDL)

enum WMT_VERSION : DWORD {
    WMT_VER_4_0 = 0x00040000,
    WMT_VER_7_0 = 0x00070000,
    WMT_VER_8_0 = 0x00080000,
    WMT_VER_9_0 = 0x00090000,
};

// One stream of a profile. The texts are copied into the caller's buffer of *pcch characters
// (with the NUL); a NULL buffer asks for the size, a small one gives E_INVALIDARG.
struct IWMStreamConfig : IUnknown {
    ORVANTIS_IID(IID_IWMStreamConfig)
    virtual HRESULT GetStreamType(GUID* pguidStreamType) = 0; // WMMEDIATYPE_Audio or _Video
    virtual HRESULT GetStreamNumber(WORD* pwStreamNum) = 0;
    virtual HRESULT GetStreamName(WCHAR* pwszStreamName, WORD* pcchStreamName) = 0;
    virtual HRESULT GetConnectionName(WCHAR* pwszInputName, WORD* pcchInputName) = 0;
    virtual HRESULT GetBitrate(DWORD* pdwBitrate) = 0;           // bits per second
    virtual HRESULT GetBufferWindow(DWORD* pmsBufferWindow) = 0; // milliseconds
};

// A loaded profile: its streams in the order of the text.
struct IWMProfile : IUnknown {
    ORVANTIS_IID(IID_IWMProfile)
    virtual HRESULT GetVersion(WMT_VERSION* pdwVersion) = 0;
    virtual HRESULT GetName(WCHAR* pwszName, DWORD* pcchName) = 0;
    virtual HRESULT GetDescription(WCHAR* pwszDescription, DWORD* pcchDescription) = 0;
    virtual HRESULT GetStreamCount(DWORD* pcStreams) = 0;
    // A new reference on stream dwStreamIndex (from 0); E_INVALIDARG past the last.
    virtual HRESULT GetStream(DWORD dwStreamIndex, IWMStreamConfig** ppConfig) = 0;
    // E_INVALIDARG when no stream has that number.
    virtual HRESULT GetStreamByNumber(WORD wStreamNum, IWMStreamConfig** ppConfig) = 0;
};

struct IWMProfileManager : IUnknown {
    ORVANTIS_IID(IID_IWMProfileManager)
    // Only profiles given as text exist here: E_NOTIMPL.
    virtual HRESULT CreateEmptyProfile(WMT_VERSION dwVersion, IWMProfile** ppProfile) = 0;
    virtual HRESULT LoadProfileByID(REFGUID guidProfile, IWMProfile** ppProfile) = 0;
    // The profile of a NUL-terminated XML text (a leading byte-order mark is taken as the
    // encoding's mark); E_POINTER without text or out-pointer, E_INVALIDARG for a text that is
    // no valid profile (why, with the XML reader's line, is left as the thread's error
    // information: GetErrorInfo), E_OUTOFMEMORY.
    virtual HRESULT LoadProfileByData(const WCHAR* pwszProfile, IWMProfile** ppProfile) = 0;
    virtual HRESULT SaveProfile(IWMProfile* pIWMProfile, WCHAR* pwszProfile, DWORD* pdwLength) = 0;
    // There are no system profiles: 0, and E_INVALIDARG for any index.
    virtual HRESULT GetSystemProfileCount(DWORD* pcProfiles) = 0;
    virtual HRESULT LoadSystemProfile(DWORD dwProfileIndex, IWMProfile** ppProfile) = 0;
};

// A new profile manager with one reference; E_POINTER, E_OUTOFMEMORY.
HRESULT WMCreateProfileManager(IWMProfileManager** ppProfileManager);
