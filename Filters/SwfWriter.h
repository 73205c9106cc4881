// The SWF file writer "Swf File Writer": the renderer at the end of the SWF export. It creates
// the file when it is made and writes the header and the definition tags at once, appends every
// sample the multiplexer delivers (one SWF frame each) unchanged, and at the end of the stream
// appends END, writes the final FileLength and closes the file. Compressed movies ("CWS") carry
// everything behind the first 8 bytes in one zlib stream.
//
// Samples are written as they arrive, whatever the filter's state. The writer takes over the
// caller's reference to every sample it is given and releases it before Receive returns: its
// upstream, the multiplexer's output pin, hands its reference over.
#pragma once
#include "Filters/SwfMovieFile.h"
#include "dshow/streams.h"
#include "mfc/cstring.h"

// {F866AD26-F84B-4D58-9B72-FE124792ED21}
DEFINE_GUID(CLSID_SwfWriter, 0xF866AD26, 0xF84B, 0x4D58, 0x9B, 0x72, 0xFE, 0x12, 0x47, 0x92, 0xED, 0x21);

// Creates the writer, and with it the file, and hands out its IBaseFilter (one reference)
// through ppFilter. nFrames and nSampleRate2 are not used: the header's frame count is always
// 0xFFFF and the sound header is built from nSampleRate. Fails, with no filter, with E_POINTER
// without ppFilter, E_INVALIDARG for a size the header cannot hold or, with sound, a frame rate
// or sample rate below 1, the creation error when the file cannot be created, E_OUTOFMEMORY.
HRESULT CreateSwfWriter(CStringW strFile, bool bCompress, int nWidth, int nHeight, int nFps,
                        COLORREF clrBackground, int nFrames, void** ppFilter, bool bAudio, int nSampleRate,
                        bool bStereo, int nSampleRate2);

class SwfWriter : public CBaseRenderer {
  public:
    // Creates the file; CreationResult says whether that worked.
    SwfWriter(const CStringW& strFile, bool bCompress, const SwfMovieFormat& format, int nFrames = 0);

    HRESULT CreationResult() const { return m_hrCreate; }
    // The frame count the export expects; kept, never written (the header says 0xFFFF).
    int FrameCount() const { return m_nFrames; }

    // The filter's interfaces only: the renderer base's seeking is not offered.
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // Any media type.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    // Writes the sample under the filter lock and releases it: S_OK, E_POINTER without one.
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
    // Finishes and closes the file, then lets the base complete and sends EC_COMPLETE and
    // EC_USERABORT. The first write failure, met here or in Receive, goes to the graph once as
    // EC_ERRORABORT, so the export fails instead of finishing a damaged file unnoticed.
    HRESULT EndOfStream() override;

  private:
    ~SwfWriter() override;

    CCritSec m_csWrite;
    SwfMovieFile m_file;
    HRESULT m_hrCreate;
    int m_nFrames;
};
