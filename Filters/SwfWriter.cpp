/*
 * Ends the SWF export graph by appending each sample's bytes to a movie file. The file is opened
 * in the constructor, grows in Receive and is closed by EndOfStream, or by the destructor if the
 * stream never ended. Write failures travel as graph events rather than return values, and
 * TakeNewFailure hands each one out once, so Receive and EndOfStream do not report the same one
 * twice.
 */
#include "Filters/SwfWriter.h"

#include <new>

#include "Orvantis/LogHolder.h"

#define ORV_LOG_SOURCE ".\\Filters\\SwfWriter.cpp"

HRESULT CreateSwfWriter(CStringW strFile, bool bCompress, int nWidth, int nHeight, int nFps,
                        COLORREF clrBackground, int nFrames, void** ppFilter, bool bAudio, int nSampleRate,
                        bool bStereo, int /*nSampleRate2*/) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    SwfMovieFormat format;
    format.nWidth = nWidth;
    format.nHeight = nHeight;
    format.nFps = nFps;
    format.clrBackground = clrBackground;
    format.bAudio = bAudio;
    format.nSampleRate = nSampleRate;
    format.bStereo = bStereo;
    // Refused before a file is made: the sound header divides the rate by the frame rate.
    HRESULT hr = CheckSwfMovieFormat(format);
    if (FAILED(hr)) return hr;

    SwfWriter* pWriter = nullptr;
    // nothrow covers only the writer's own block; allocations inside its constructor can still
    // throw.
    try {
        pWriter = new (std::nothrow) SwfWriter(strFile, bCompress, format, nFrames);
    } catch (const std::bad_alloc&) {
        pWriter = nullptr;
    }
    if (!pWriter) return E_OUTOFMEMORY;
    IBaseFilter* pFilter = nullptr;
    // A new filter starts with no references, so this query takes the first one, and the Release
    // below destroys a writer whose file could not be created.
    hr = pWriter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&pFilter));
    if (FAILED(hr)) return hr;
    // A writer without its file would let the export end in success with nothing written.
    if (FAILED(pWriter->CreationResult())) {
        hr = pWriter->CreationResult();
        pFilter->Release();
        return hr;
    }
    *ppFilter = pFilter;
    return S_OK;
}

SwfWriter::SwfWriter(const CStringW& strFile, bool bCompress, const SwfMovieFormat& format, int nFrames)
    : CBaseRenderer(CLSID_SwfWriter, L"Swf File Writer", nullptr, nullptr), m_nFrames(nFrames) {
    // A constructor has no return value, so the result is kept for CreateSwfWriter to ask for.
    m_hrCreate = m_file.Create(strFile, bCompress, format);
    if (FAILED(m_hrCreate)) ORV_ERROR("Can't create Swf file");
}

SwfWriter::~SwfWriter() {
    if (FAILED(m_hrCreate))
        ORV_ERROR("Bad ~SwfWriter");
    else
        m_file.Close(); // a graph that never ended its stream still gets a whole file
}

HRESULT SwfWriter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT SwfWriter::CheckMediaType(const CMediaType* pmt) {
    return pmt ? S_OK : E_POINTER;
}

HRESULT SwfWriter::Receive(IMediaSample* pSample) {
    if (!pSample) return E_POINTER;
    CAutoLock lock(&m_InterfaceLock);
    HRESULT hr = S_OK;
    {
        // Held for the file work only and given up before the sample is released and the graph
        // notified.
        CAutoLock write(&m_csWrite);
        BYTE* pData = nullptr;
        LONG length = pSample->GetActualDataLength();
        if (SUCCEEDED(pSample->GetPointer(&pData)) && pData && length > 0)
            m_file.WriteData(pData, size_t(length));
        hr = m_file.TakeNewFailure();
    }
    // Reached for empty and failed samples too, since the caller's reference is taken over in each
    // case.
    pSample->Release();
    if (FAILED(hr)) NotifyEvent(EC_ERRORABORT, hr, 0); // the first failure, once
    // S_OK even after a failed write: the event carries the failure.
    return S_OK;
}

HRESULT SwfWriter::DoRenderSample(IMediaSample*) {
    // Receive does the writing itself; the base class declares this method pure, so it must exist.
    return S_OK;
}

HRESULT SwfWriter::EndOfStream() {
    ORV_TRACE("SwfWriter::EndOfStream Beg");
    HRESULT hr;
    {
        CAutoLock write(&m_csWrite);
        m_file.Close();
        // Asked for separately because Close repeats a failure that Receive has already reported.
        hr = m_file.TakeNewFailure();
    }
    if (FAILED(hr)) NotifyEvent(EC_ERRORABORT, hr, 0);
    // Completion is announced only after the file is closed, so whoever reacts to it can open the
    // file.
    CBaseRenderer::EndOfStream();
    NotifyEvent(EC_COMPLETE, 0, 0);
    NotifyEvent(EC_USERABORT, 0, 0);
    ORV_TRACE("SwfWriter::EndOfStream End");
    return S_OK;
}
