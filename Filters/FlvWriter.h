// FlvWriter, "Flv File Writer": creates the FLV file with its header when it is made and appends
// the bytes of every sample the FLV multiplexer delivers. The file is closed when the writer goes.
#pragma once
#include "Filters/FlvFile.h"
#include "Filters/FlvWriterPinIn.h"
#include "dshow/streams.h"
#include "mfc/cstring.h"

// {9F2F1493-8256-4EA9-9287-A4D44539402C}
DEFINE_GUID(CLSID_FlvWriter, 0x9F2F1493, 0x8256, 0x4EA9, 0x92, 0x87, 0xA4, 0xD4, 0x45, 0x39, 0x40, 0x2C);

class FlvWriter : public CBaseFilter {
  public:
    // The writer with no reference. *phr is S_OK, E_OUTOFMEMORY, or the reason the file could
    // not be created (the writer then holds no file and writes nothing).
    static FlvWriter* CreateInstance(const CStringW& fileName, BOOL hasAudio, HRESULT* phr);

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ~FlvWriter() override;
    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // Appends the sample's bytes, under the write lock. The first failure to write is reported
    // to the graph (EC_ERRORABORT); nothing is written after it, and every later sample gets the
    // same answer. A writer without a file writes nothing.
    HRESULT WriteSample(IMediaSample* pSample);

  private:
    FlvWriter(const CStringW& fileName, bool hasAudio, HRESULT* phr);

    CCritSec m_csPin;
    FlvWriterPinIn m_pin;
    CCritSec m_csWrite; // also the state lock
    FlvFile m_file;     // under m_csWrite
};

// Creates the writer, which creates the file, and hands out its IBaseFilter, the object's only
// reference, through ppFilter. A file that cannot be created is logged ("Can't create FLV file")
// and makes the factory fail with the reason.
HRESULT CreateFlvWriter(CStringW fileName, BOOL hasAudio, void** ppFilter);
