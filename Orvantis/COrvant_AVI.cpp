/*
 * Builds one DirectShow chain for three export classes: the host's video pin, a video compressor,
 * the AVI multiplexer and a file writer, with an audio compressor on the multiplexer's second
 * input when there is a sound pin. The shared RenderPins asks the derived class for the compressor
 * names and for the class name in its failure texts, so a subclass changes codecs without touching
 * the order of steps. A filter is added to the graph before it is connected, and the multiplexer
 * gets its inputs before its output goes to the writer.
 */
#include "Orvantis/COrvant_AVI.h"

#include <string>

#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "Orvantis/CompressorNames.h"

#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

using Dsh::ConnectFiltersManually;
using Dsh::ConnectManually;
using Dsh::FindFilterByFriendlyName;

namespace {
// A compressor that is not installed: the step's text, then a line with the name and the names
// there are.
Dsh::Exception::Generic NoCompressor(int line, const char* text, const wchar_t* kind, REFGUID category,
                                     const CStringW& name) {
    // The line number comes from the caller, so the failure carries the place of the throw and not
    // of this helper. The installed names are gathered only here, once a lookup has already
    // failed.
    return StepFailure(E_UNEXPECTED, ORV_LOG_SOURCE, line, text,
                       MissingCompressorText(kind, name.str(), FriendlyNamesOf(category)));
}
} // namespace

// A step of the chain whose failure text names the object's class.
#define AVI_STEP(call, what)                                                                                 \
    ORV_STEP(call, (std::string("In ") + ClassName() + "::RenderPins: " + (what)).c_str())

HRESULT COrvantAviChain::RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) {
    return RenderFrame(pGraphBuilder, pVideoPin, [&] {
        // These pointers drop their references when the lambda ends, by an exception too. A filter
        // that was added lives on, because the graph holds its own reference.
        CComPtr<IBaseFilter> pMux, pVideoCodec, pAudioCodec, pWriter;
        CComPtr<IFileSinkFilter> pSink;

        AVI_STEP(pMux.CoCreateInstance(CLSID_AviDest), "pMux.CoCreateInstance( CLSID_AviDest )");
        AVI_STEP(pGraphBuilder->AddFilter(pMux, L"AviMux"), "pGraphBuilder->AddFilter( pMux, L\"AviMux\" )");

        if (!FindFilterByFriendlyName(CLSID_VideoCompressorCategory, VideoCodecName(), &pVideoCodec, false))
            throw NoCompressor(__LINE__, "Could not create video compressor!", L"video",
                               CLSID_VideoCompressorCategory, VideoCodecName());
        AVI_STEP(pGraphBuilder->AddFilter(pVideoCodec, L"VideoCodec"),
                 "pGraphBuilder->AddFilter( pVideoCodec, L\"VideoCodec\" )");
        // Not direct: the graph may put a converter between the host's pin and the compressor.
        AVI_STEP(ConnectManually(pGraphBuilder, pVideoPin, pVideoCodec, 0),
                 "ConnectManually( pGraphBuilder, pVideoPin, pVideoCodec, 0 )");
        AVI_STEP(ConnectFiltersManually(pGraphBuilder, pVideoCodec, 0, pMux, 0, true),
                 "ConnectFiltersManually( pGraphBuilder, pVideoCodec, 0, pMux, 0, true )");

        // Without a sound pin the audio compressor's name is not even asked for, so it need not be
        // installed. The video must already be on input 0: the AVI multiplexer offers a further
        // input only once its present ones are connected, and input 1 is used below.
        if (NULL != pAudioPin) {
            if (!FindFilterByFriendlyName(CLSID_AudioCompressorCategory, AudioCodecName(), &pAudioCodec,
                                          false))
                throw NoCompressor(__LINE__, "Could not create audio compressor!", L"audio",
                                   CLSID_AudioCompressorCategory, AudioCodecName());
            AVI_STEP(pGraphBuilder->AddFilter(pAudioCodec, L"AudioCodec"),
                     "pGraphBuilder->AddFilter( pAudioCodec, L\"AudioCodec\" )");
            AVI_STEP(ConnectManually(pGraphBuilder, pAudioPin, pAudioCodec, 0),
                     "ConnectManually( pGraphBuilder, pAudioPin, pAudioCodec, 0 )");
            AVI_STEP(ConnectFiltersManually(pGraphBuilder, pAudioCodec, 0, pMux, 1, true),
                     "ConnectFiltersManually( pGraphBuilder, pAudioCodec, 0, pMux, 1, true )");
        }

        // Made after both compressor lookups, so a missing codec ends the export before the output
        // name reaches a writer.
        AVI_STEP(pWriter.CoCreateInstance(CLSID_FileWriter), "pWriter.CoCreateInstance( CLSID_FileWriter )");
        AVI_STEP(pGraphBuilder->AddFilter(pWriter, L"FileWriter"),
                 "pGraphBuilder->AddFilter( pWriter, L\"FileWriter\" )");
        AVI_STEP(pWriter->QueryInterface(IID_IFileSinkFilter, (void**)&pSink),
                 "pWriter->QueryInterface( IID_IFileSinkFilter, (void**)&pSink )");
        AM_MEDIA_TYPE amt = {};
        amt.majortype = MEDIATYPE_Stream;
        amt.subtype = MEDIASUBTYPE_Avi;
        amt.formattype = GUID_NULL;
        AVI_STEP(pSink->SetFileName(m_pspd->m_strOutFileName, &amt),
                 "pSink->SetFileName( m_pspd->m_strOutFileName, &amt )");
        // Only the extra interface reference goes; pWriter still holds the filter for the
        // connection below.
        pSink.Release();
        AVI_STEP(ConnectFiltersManually(pGraphBuilder, pMux, 0, pWriter, 0, true),
                 "ConnectFiltersManually( pGraphBuilder, pMux, 0, pWriter, 0, true )");
    });
}
