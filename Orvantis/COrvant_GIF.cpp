/*
 * Ends the video in one GIF writer filter, with no separate encoder, multiplexer or file writer.
 * The output name and the frame rate are checked first, then the filter is added and set up
 * through IGifAccum, and only then is the video pin connected, so the filter has its path,
 * quality, rate and size before the connection is negotiated. A sound pin is led into a Null
 * Renderer, which discards what it receives.
 */
#include "Orvantis/COrvant_GIF.h"

#include <cwchar>

#include "Filters/GifAccumFilter.h"
#include "Filters/GifFramePacer.h"
#include "GenericDShow/CommonUtils/GraphUtils.h"

#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

using Dsh::ConnectManually;
using Dsh::FindFilterByFriendlyName;

HRESULT COrvant_GIF::RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) {
    return RenderFrame(pGraphBuilder, pVideoPin, [&] {
        // The writer holds a path of MAX_PATH characters with its NUL and divides a second by the
        // frame rate: a longer name or a rate below 1 is refused before the graph is touched.
        ORV_STEP(m_pspd->m_strOutFileName.GetLength() < MAX_PATH ? S_OK : E_INVALIDARG,
                 "In COrvant_GIF::RenderPins: m_pspd->m_strOutFileName.GetLength() < MAX_PATH");
        // Zero and negative rates both stop here, and the next check sets the upper end. At 50 fps
        // a frame lasts 2 hundredths of a second and at 100 fps just 1; at 200 fps it would be
        // half of one, which no whole number holds.
        ORV_STEP(m_pspd->m_nOutFps > 0 ? S_OK : E_INVALIDARG,
                 "In COrvant_GIF::RenderPins: m_pspd->m_nOutFps > 0");
        // Frame delays are hundredths of a second: a faster rate would be written as delays of 0.
        ORV_STEP(m_pspd->m_nOutFps <= GifFramePacer::kMaxFps ? S_OK : E_INVALIDARG,
                 "In COrvant_GIF::RenderPins: m_pspd->m_nOutFps <= 100 (GIF frame delays are hundredths of a "
                 "second)");

        CComPtr<IBaseFilter> pGifFilter, pAudioFilter;
        CComPtr<IGifAccum> pGifAccum;
        // A writer that cannot be made is refused by the graph at the next step.
        CreateGifAccumFilter((void**)&pGifFilter);
        ORV_STEP(
            pGraphBuilder->AddFilter(pGifFilter, L"Gif Writter Filter"),
            "In COrvant_GIF::RenderPins: pGraphBuilder->AddFilter( pGifFilter, L\"Gif Writter Filter\" )");
        // This call goes through pGifFilter, so it must stay behind AddFilter, the step that turns
        // a null filter away.
        ORV_STEP(
            pGifFilter->QueryInterface(IID_IGifAccum, (void**)&pGifAccum),
            "In COrvant_GIF::RenderPins: pGifFilter->QueryInterface( IID_IGifAccum, (void **)&pGifAccum )");
        // The length check at the top is what makes this copy fit: a name of MAX_PATH - 1
        // characters plus its NUL fills the array exactly. Loosening that check means enlarging
        // this array too.
        wchar_t strFilePaht[MAX_PATH];
        std::wmemcpy(strFilePaht, m_pspd->m_strOutFileName.GetString(),
                     m_pspd->m_strOutFileName.GetLength() + 1);
        ORV_STEP(pGifAccum->SetGifAccumFilePath(strFilePaht),
                 "In COrvant_GIF::RenderPins: pGifAccum->SetGifAccumFilePath( strFilePaht )");
        ORV_STEP(pGifAccum->SetGifAccumSetQuality(1),
                 "In COrvant_GIF::RenderPins: pGifAccum->SetGifAccumSetQuality( 1 )");
        ORV_STEP(pGifAccum->SetGifAccumSetFPS(m_pspd->m_nOutFps),
                 "In COrvant_GIF::RenderPins: pGifAccum->SetGifAccumSetFPS( m_pspd->m_nOutFps )");
        ORV_STEP(pGifAccum->SetGifAccumSetResolution(m_pspd->m_nOutX, m_pspd->m_nOutY),
                 "In COrvant_GIF::RenderPins: pGifAccum->SetGifAccumSetResolution( m_pspd->m_nOutX, "
                 "m_pspd->m_nOutY )");
        ORV_STEP(ConnectManually(pGraphBuilder, pVideoPin, pGifFilter, 0),
                 "In COrvant_GIF::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pGifFilter, 0 )");
        // A GIF cannot carry sound, yet the host's audio pin still gets a filter to deliver to.
        // Without a sound pin neither the lookup nor the filter is needed.
        if (NULL != pAudioPin) {
            if (!FindFilterByFriendlyName(CLSID_LegacyAmFilterCategory, L"Null Renderer", &pAudioFilter,
                                          false))
                throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "");
            ORV_STEP(
                pGraphBuilder->AddFilter(pAudioFilter, L"Null Render"),
                "In COrvant_GIF::RenderPins: pGraphBuilder->AddFilter( pAudioFilter, L\"Null Render\" )");
            ORV_STEP(
                ConnectManually(pGraphBuilder, pAudioPin, pAudioFilter, 0),
                "In COrvant_GIF::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, pAudioFilter, 0 )");
        }
    });
}
