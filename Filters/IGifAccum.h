// IGifAccum, the settings of the GIF writer, and the event it sends when its input ends.
#pragma once
#include "com/unknown.h"
#include "dshow/dshow.h"

// {CD784BE5-ECF2-4AF8-B23E-0658174F2AB3}
DEFINE_GUID(IID_IGifAccum, 0xCD784BE5, 0xECF2, 0x4AF8, 0xB2, 0x3E, 0x06, 0x58, 0x17, 0x4F, 0x2A, 0xB3);

// Sent (parameters 0, 0) as soon as the input ends, before the animation is written.
#define EC_GIFACCUM_EOS 9999

struct IGifAccum : IUnknown {
    ORVANTIS_IID(IID_IGifAccum)
    // The GIF's path: at most 259 characters (E_INVALIDARG for a longer one, E_POINTER for none).
    virtual HRESULT SetGifAccumFilePath(const wchar_t* path) = 0;
    // The end time of the last frame taken.
    virtual HRESULT GetGifAccumLastFrameTime(REFERENCE_TIME* time) = 0;
    // 0: the plain dithering; any other value the finer one.
    virtual HRESULT SetGifAccumSetQuality(int quality) = 0;
    // Frames per second, at least 1 (E_INVALIDARG otherwise).
    virtual HRESULT SetGifAccumSetFPS(int fps) = 0;
    // The GIF's size; frames of another size are scaled to it. Positive sizes only
    // (E_INVALIDARG), and only until the input is connected (VFW_E_WRONG_STATE afterwards).
    virtual HRESULT SetGifAccumSetResolution(int width, int height) = 0;

  protected:
    ~IGifAccum() = default;
};
