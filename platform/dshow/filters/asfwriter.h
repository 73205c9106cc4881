// The system's "WM ASF Writer" (CLSID_WMAsfWriter): a file sink configured from a Windows Media
// profile (IConfigAsfWriter::ConfigureFilterUsingProfile), after which it has one input pin per
// stream of the profile, in the profile's order ("Audio Input 01", "Video Input 01", ...). It
// takes uncompressed input (RGB32, RGB24, I420, YV12 or YUY2 video; integer PCM of any rate and
// channel count), converts it to the profile's formats and encodes it as it arrives into the ASF
// file given through IFileSinkFilter: Windows Media Video 8 (or 7) and Windows Media Audio 2 (or
// 1) at the profile's sizes, rates and bit rates.
//
// The file is created when the graph starts and completed when every connected input has ended
// (EC_COMPLETE follows) or when the graph stops first. Sound is written only as far as the
// video goes: what arrives after the end of the video is left out.
#pragma once
#include "com/unknown.h"
#include "dshow/interfaces.h"

struct IWMProfile;

struct IConfigAsfWriter : IUnknown {
    ORVANTIS_IID(IID_IConfigAsfWriter)
    // System profiles do not exist here: E_NOTIMPL.
    virtual HRESULT ConfigureFilterUsingProfileId(DWORD dwProfileId) = 0;
    virtual HRESULT GetCurrentProfileId(DWORD* pdwProfileId) = 0;
    virtual HRESULT ConfigureFilterUsingProfileGuid(REFGUID guidProfile) = 0;
    virtual HRESULT GetCurrentProfileGuid(GUID* pProfileGuid) = 0;
    // Takes the profile's streams: the pins are made anew (VFW_E_NOT_STOPPED while running, and
    // VFW_E_ALREADY_CONNECTED while a pin is connected). A stream whose encoder is not installed
    // gives NS_E_VIDEO_CODEC_NOT_INSTALLED or NS_E_AUDIO_CODEC_NOT_INSTALLED, settings the
    // encoder refuses E_INVALIDARG; the writer then keeps its previous profile.
    virtual HRESULT ConfigureFilterUsingProfile(IWMProfile* pProfile) = 0;
    // A new reference on the profile in use; E_FAIL before the first configuration.
    virtual HRESULT GetCurrentProfile(IWMProfile** ppProfile) = 0;
    // Whether the file gets an index (ASF files always have one here).
    virtual HRESULT SetIndexMode(BOOL bIndexFile) = 0;
    virtual HRESULT GetIndexMode(BOOL* pbIndexFile) = 0;
};

// The class creator registered for CLSID_WMAsfWriter.
HRESULT CreateAsfWriter(LPUNKNOWN outer, REFIID riid, void** ppv);
