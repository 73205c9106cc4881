/*
 * Builds the FLV export as a graph of the program's own filters: the video encoder feeds input 0
 * of the multiplexer, the multiplexer feeds the file writer, and an audio encoder joins on input 1
 * when the host gives a sound pin. The steps run inside the lambda handed to RenderFrame and take
 * their settings from m_pspd. The video path is complete down to the writer before the audio
 * branch is begun, so the multiplexer and writer have to be told beforehand whether sound will
 * follow.
 */
#include "Orvantis/COrvant_FLV.h"

#include "AudioEncoder/AudioEncoder2.h"
#include "FLVMux/FlvMux.h"
#include "Filters/FlvWriter.h"
#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "VideoEncoder/VideoEncoder2.h"

#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

using Dsh::ConnectFiltersManually;
using Dsh::ConnectManually;

HRESULT COrvant_FLV::RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) {
    return RenderFrame(pGraphBuilder, pVideoPin, [&] {
        // The Create functions below write a raw pointer into these empty holders through the
        // LPVOID cast, and the holder releases it when the lambda ends. The graph's own reference
        // then keeps an added filter alive.
        CComPtr<IBaseFilter> pVideoFLVEncoder, pMuxer, pWritter, pAudioFLVEncoder;
        // One answer serves three places: the multiplexer, the writer and the audio branch at the
        // end. They have to agree, or a file announced with sound would get none, or the reverse.
        const bool bAudio = NULL != pAudioPin;

        ORV_STEP(CreateVideoEncoder2(m_pspd->m_nOutX, m_pspd->m_nOutY, m_pspd->m_nVQ, m_pspd->m_nKeyframe,
                                     (LPVOID*)&pVideoFLVEncoder),
                 "In COrvant_FLV::RenderPins: CreateVideoEncoder2( m_pspd->m_nOutX, m_pspd->m_nOutY, "
                 "m_pspd->m_nVQ,m_pspd->m_nKeyframe, (LPVOID *) &pVideoFLVEncoder)");
        ORV_STEP(
            pGraphBuilder->AddFilter(pVideoFLVEncoder, L"Video FLV Encoder"),
            "In COrvant_FLV::RenderPins: pGraphBuilder->AddFilter(pVideoFLVEncoder, L\"Video FLV Encoder\")");
        ORV_STEP(
            ConnectManually(pGraphBuilder, pVideoPin, pVideoFLVEncoder, 0),
            "In COrvant_FLV::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pVideoFLVEncoder, 0 )");
        ORV_STEP(
            CreateFlvMux(bAudio, m_pspd->m_nOutFps, (LPVOID*)&pMuxer),
            "In COrvant_FLV::RenderPins: CreateFlvMux( ( NULL != pAudioPin ) , m_pspd->m_nOutFps, (LPVOID "
            "*)&pMuxer)");
        ORV_STEP(pGraphBuilder->AddFilter(pMuxer, L"Muxer"),
                 "In COrvant_FLV::RenderPins: pGraphBuilder->AddFilter(pMuxer, L\"Muxer\")");
        // Output 0 of the encoder goes to input 0 of the multiplexer; input 1 is the one the sound
        // uses below.
        ORV_STEP(
            ConnectFiltersManually(pGraphBuilder, pVideoFLVEncoder, 0, pMuxer, 0, true),
            "In COrvant_FLV::RenderPins: ConnectFiltersManually( pGraphBuilder, pVideoFLVEncoder, 0, pMuxer, "
            "0, true )");
        // The writer gets the file name and the sound flag at creation, so both must be settled by
        // now; no later call here changes them.
        ORV_STEP(
            CreateFlvWriter(m_pspd->m_strOutFileName, bAudio, (LPVOID*)&pWritter),
            "In COrvant_FLV::RenderPins: CreateFlvWriter( m_pspd->m_strOutFileName, ( NULL != pAudioPin ) , "
            "(LPVOID *)&pWritter)");
        ORV_STEP(pGraphBuilder->AddFilter(pWritter, L"FLV Writter"),
                 "In COrvant_FLV::RenderPins: pGraphBuilder->AddFilter(pWritter, L\"FLV Writter\")");
        ORV_STEP(ConnectFiltersManually(pGraphBuilder, pMuxer, 0, pWritter, 0, true),
                 "In COrvant_FLV::RenderPins: ConnectFiltersManually( pGraphBuilder, pMuxer, 0, pWritter, 0, "
                 "true )");
        // Without sound this whole branch is skipped, pAudioFLVEncoder stays null and the
        // multiplexer's input 1 is left alone.
        if (bAudio) {
            ORV_STEP(
                CreateAudioEncoder2(m_pspd->m_nACompression, m_pspd->m_nAQ, m_pspd->m_dwOutDuration * 1000u,
                                    (LPVOID*)&pAudioFLVEncoder),
                "In COrvant_FLV::RenderPins: CreateAudioEncoder2( m_pspd->m_nACompression, m_pspd->m_nAQ, "
                "m_pspd->m_dwOutDuration * 1000, (LPVOID *)&pAudioFLVEncoder)");
            ORV_STEP(pGraphBuilder->AddFilter(pAudioFLVEncoder, L"Audio FLV Encoder"),
                     "In COrvant_FLV::RenderPins: pGraphBuilder->AddFilter(pAudioFLVEncoder, L\"Audio FLV "
                     "Encoder\")");
            ORV_STEP(ConnectManually(pGraphBuilder, pAudioPin, pAudioFLVEncoder, 0),
                     "In COrvant_FLV::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, "
                     "pAudioFLVEncoder, 0 )");
            ORV_STEP(
                ConnectFiltersManually(pGraphBuilder, pAudioFLVEncoder, 0, pMuxer, 1, true),
                "In COrvant_FLV::RenderPins: ConnectFiltersManually( pGraphBuilder, pAudioFLVEncoder, 0, "
                "pMuxer, 1, true )");
        }
    });
}
