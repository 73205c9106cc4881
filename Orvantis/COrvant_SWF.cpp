/*
 * Builds the SWF export: the video encoder feeds input 0 of the multiplexer, the multiplexer feeds
 * the SWF file writer, and an audio encoder joins on input 1 when there is a sound pin. The frame
 * rate is checked before the first filter is made, because it goes to the multiplexer and the
 * writer and also enters the frame count. The writer is given size, rate, background, frame count
 * and sound settings at creation, so these are worked out in advance from m_pspd and not from the
 * samples that pass.
 */
#include "Orvantis/COrvant_SWF.h"

#include "AudioEncoder/AudioEncoder2.h"
#include "Filters/SwfMovieHeader.h"
#include "Filters/SwfWriter.h"
#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "SWFMux/SwfMux.h"
#include "VideoEncoder/VideoEncoder2.h"

#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

using Dsh::ConnectFiltersManually;
using Dsh::ConnectManually;

HRESULT COrvant_SWF::RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) {
    // Traced before RenderFrame is entered, so the log shows the call even when nothing of the
    // chain gets built.
    ORV_TRACE("COrvant_SWF::RenderPins Beg");
    return RenderFrame(pGraphBuilder, pVideoPin, [&] {
        CComPtr<IBaseFilter> pVideoSWFEncoder, pMuxer, pWritter, pAudioSWFEncoder;
        // The multiplexer, the writer and the audio branch at the end all go by this one flag, and
        // they must agree on whether sound is coming.
        const bool bAudioPresent = NULL != pAudioPin;
        // The header holds the rate in 8.8 fixed point: a rate it cannot hold is refused before the
        // graph is touched, rather than written as a wrapped value.
        ORV_STEP(m_pspd->m_nOutFps >= 1 && m_pspd->m_nOutFps <= kSwfMaxFps ? S_OK : E_INVALIDARG,
                 "In COrvant_SWF::RenderPins: 1 <= m_pspd->m_nOutFps <= 255 (the SWF frame rate is 8.8 fixed "
                 "point)");

        ORV_STEP(CreateVideoEncoder2(m_pspd->m_nOutX, m_pspd->m_nOutY, m_pspd->m_nVQ, m_pspd->m_nKeyframe,
                                     (LPVOID*)&pVideoSWFEncoder),
                 "In COrvant_SWF::RenderPins: CreateVideoEncoder2( m_pspd->m_nOutX, m_pspd->m_nOutY, "
                 "m_pspd->m_nVQ,m_pspd->m_nKeyframe, (LPVOID *) &pVideoSWFEncoder)");
        ORV_STEP(
            pGraphBuilder->AddFilter(pVideoSWFEncoder, L"Video SWF Encoder"),
            "In COrvant_SWF::RenderPins: pGraphBuilder->AddFilter(pVideoSWFEncoder, L\"Video SWF Encoder\")");
        ORV_STEP(
            ConnectManually(pGraphBuilder, pVideoPin, pVideoSWFEncoder, 0),
            "In COrvant_SWF::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pVideoSWFEncoder, 0 )");
        // The 44100 given here is passed to the writer twice more below; keep the three in step
        // when changing one. The sound flag is needed already, although the audio encoder is made
        // last.
        ORV_STEP(CreateSwfMux(bAudioPresent, 44100, m_pspd->m_nOutFps, (LPVOID*)&pMuxer),
                 "In COrvant_SWF::RenderPins: CreateSwfMux( bAudioPresent, 44100, m_pspd->m_nOutFps, (LPVOID "
                 "*)&pMuxer)");
        ORV_STEP(pGraphBuilder->AddFilter(pMuxer, L"Muxer"),
                 "In COrvant_SWF::RenderPins: pGraphBuilder->AddFilter(pMuxer, L\"Muxer\")");
        ORV_STEP(
            ConnectFiltersManually(pGraphBuilder, pVideoSWFEncoder, 0, pMuxer, 0, true),
            "In COrvant_SWF::RenderPins: ConnectFiltersManually( pGraphBuilder, pVideoSWFEncoder, 0, pMuxer, "
            "0, true )");
        // Formed in unsigned 32-bit arithmetic, product first: 1500 ms at 15 fps gives 22 frames.
        const DWORD nFrames = m_pspd->m_dwOutDuration * DWORD(m_pspd->m_nOutFps) / 1000u;
        // The count is cut down, not rounded: 60 ms at 15 fps is 900 / 1000, so 0 frames. After
        // the division it is at most 4294967, so the cast to int cannot turn it negative.
        ORV_STEP(
            CreateSwfWriter(m_pspd->m_strOutFileName, m_pspd->m_bCompress, m_pspd->m_nOutX, m_pspd->m_nOutY,
                            m_pspd->m_nOutFps, m_pspd->m_clrBackground, int(nFrames), (LPVOID*)&pWritter,
                            bAudioPresent, 44100, true, 44100),
            "In COrvant_SWF::RenderPins: CreateSwfWriter(m_pspd->m_strOutFileName, m_pspd->m_bCompress, "
            "m_pspd->m_nOutX, m_pspd->m_nOutY, m_pspd->m_nOutFps, m_pspd->m_clrBackground, "
            "m_pspd->m_dwOutDuration * m_pspd->m_nOutFps / 1000, (LPVOID *)&pWritter, bAudioPresent, 44100, "
            "true, 44100)");
        ORV_STEP(pGraphBuilder->AddFilter(pWritter, L"SWF Writter"),
                 "In COrvant_SWF::RenderPins: pGraphBuilder->AddFilter(pWritter, L\"SWF Writter\")");
        // The multiplexer's output is joined to the writer while its sound input is still open;
        // the audio branch is added to a video path that is already complete.
        ORV_STEP(ConnectFiltersManually(pGraphBuilder, pMuxer, 0, pWritter, 0, true),
                 "In COrvant_SWF::RenderPins: ConnectFiltersManually( pGraphBuilder, pMuxer, 0, pWritter, 0, "
                 "true )");
        // With no sound pin nothing here runs, the encoder pointer stays null and the multiplexer
        // keeps only its video input.
        if (bAudioPresent) {
            ORV_STEP(
                CreateAudioEncoder2(m_pspd->m_nACompression, m_pspd->m_nAQ, m_pspd->m_dwOutDuration,
                                    (LPVOID*)&pAudioSWFEncoder),
                "In COrvant_SWF::RenderPins: CreateAudioEncoder2( m_pspd->m_nACompression, m_pspd->m_nAQ, "
                "m_pspd->m_dwOutDuration,(LPVOID *)&pAudioSWFEncoder)");
            ORV_STEP(pGraphBuilder->AddFilter(pAudioSWFEncoder, L"Audio SWF Encoder"),
                     "In COrvant_SWF::RenderPins: pGraphBuilder->AddFilter(pAudioSWFEncoder, L\"Audio SWF "
                     "Encoder\")");
            ORV_STEP(ConnectManually(pGraphBuilder, pAudioPin, pAudioSWFEncoder, 0),
                     "In COrvant_SWF::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, "
                     "pAudioSWFEncoder, 0 )");
            // Input 1 is the sound's place, as input 0 was the video's; swapping them would send
            // each stream to the other's input.
            ORV_STEP(
                ConnectFiltersManually(pGraphBuilder, pAudioSWFEncoder, 0, pMuxer, 1, true),
                "In COrvant_SWF::RenderPins: ConnectFiltersManually( pGraphBuilder, pAudioSWFEncoder, 0, "
                "pMuxer, 1, true )");
        }
        // Reached only when the steps above went through, so a beginning in the trace without this
        // line points to a failed step.
        ORV_TRACE("COrvant_SWF::RenderPins End");
    });
}
