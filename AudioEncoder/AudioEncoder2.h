// AudioEncoder2: the transform filter that codes 16-bit stereo PCM at 44,100 Hz into MP3 through
// LAME and hands it on as runs of Mp3Records (MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Packet).
//
// Each input sample is followed by the records of every MP3 frame it completes, in as many output
// samples as they need. At the end of the stream the samples that do not fill a frame and what
// LAME still holds become the last records, delivered before the end of stream goes on.
#pragma once
#include "AudioEncoder/Mp3RecordEncoder.h"
#include "dshow/streams.h"

// {7FF02D80-B123-4C4B-9F08-EC9B6FD546D1}
DEFINE_GUID(CLSID_AudioEncoder2, 0x7FF02D80, 0xB123, 0x4C4B, 0x9F, 0x08, 0xEC, 0x9B, 0x6F, 0xD5, 0x46, 0xD1);

class AudioEncoder2 : public CTransformFilter {
  public:
    // The bytes of each output buffer.
    static constexpr LONG kOutputBufferBytes = 124000;

    // The filter with no reference, or NULL with *phr E_OUTOFMEMORY (the filter cannot be
    // allocated) or E_FAIL (LAME cannot be set up).
    static AudioEncoder2* CreateInstance(int nACompression, int nAQ, DWORD dwOutDuration, HRESULT* phr);

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ~AudioEncoder2() override;
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;

    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;

    DWORD OutDuration() const { return m_dwOutDuration; }

  private:
    AudioEncoder2(int nACompression, int nAQ, DWORD dwOutDuration);
    // Delivers, one output sample after another, every record that is ready.
    HRESULT DeliverReadyRecords();

    Mp3RecordEncoder m_encoder;
    DWORD m_dwOutDuration; // kept for the export; the stream's length is what arrives
};

// Creates the filter and hands out its IBaseFilter, the object's only reference, through ppFilter.
HRESULT CreateAudioEncoder2(int nACompression, int nAQ, DWORD dwOutDuration, void** ppFilter);
