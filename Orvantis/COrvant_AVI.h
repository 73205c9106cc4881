// The AVI-chain exports: a video compressor and, with sound, an audio compressor, both installed
// codecs found by friendly name, feed the system AVI multiplexer, whose output the system file
// writer stores. COrvant_AVI writes the finished file with the compressors the host names;
// COrvant_MPG and COrvant_DVD write, with two fixed compressors, the intermediate file that
// QV_CreateMPG or QV_CreateDVD convert afterwards.
#pragma once
#include "Orvantis/ExportObject.h"

// The one chain of the three objects; they differ in the compressor names and in the class name
// of their failure texts.
class COrvantAviChain : public COrvantExport {
  public:
    using COrvantExport::COrvantExport;
    HRESULT RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) override;

  protected:
    virtual const char* ClassName() const = 0;
    virtual CStringW VideoCodecName() const = 0;
    virtual CStringW AudioCodecName() const = 0;
};

class COrvant_AVI : public COrvantAviChain {
  public:
    using COrvantAviChain::COrvantAviChain;

  protected:
    const char* ClassName() const override { return "COrvant_AVI"; }
    CStringW VideoCodecName() const override { return m_pspd->m_strVideoCodec; }
    CStringW AudioCodecName() const override { return m_pspd->m_strAudioCodec; }
};

// The intermediate file's compressors are fixed: the later conversion expects MPEG-4 and MP3.
class COrvant_MPG : public COrvantAviChain {
  public:
    using COrvantAviChain::COrvantAviChain;

  protected:
    const char* ClassName() const override { return "COrvant_MPG"; }
    CStringW VideoCodecName() const override { return L"XviD MPEG-4 Codec"; }
    CStringW AudioCodecName() const override { return L"MPEG Layer-3"; }
};

class COrvant_DVD : public COrvantAviChain {
  public:
    using COrvantAviChain::COrvantAviChain;

  protected:
    const char* ClassName() const override { return "COrvant_DVD"; }
    CStringW VideoCodecName() const override { return L"XviD MPEG-4 Codec"; }
    CStringW AudioCodecName() const override { return L"MPEG Layer-3"; }
};
