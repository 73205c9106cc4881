// IMediaSeeking for filters that do not seek themselves: every call goes upstream, to the output
// pin connected to the filter's input pin. Transform output pins and renderers offer it, so a
// host that asks the graph for positions reaches the source.
#pragma once
#include <atomic>

#include "com/cunknown.h"
#include "dshow/interfaces.h"

class CPosPassThru : public CUnknown, public IMediaSeeking {
  public:
    // pUnk: the owner whose reference count this object shares; pPin: the owner's input pin
    // (no reference is taken).
    CPosPassThru(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetCapabilities(DWORD* pCapabilities) override;
    HRESULT CheckCapabilities(DWORD* pCapabilities) override;
    HRESULT IsFormatSupported(const GUID* pFormat) override;
    HRESULT QueryPreferredFormat(GUID* pFormat) override;
    HRESULT GetTimeFormat(GUID* pFormat) override;
    HRESULT IsUsingTimeFormat(const GUID* pFormat) override;
    HRESULT SetTimeFormat(const GUID* pFormat) override;
    HRESULT GetDuration(LONGLONG* pDuration) override;
    HRESULT GetStopPosition(LONGLONG* pStop) override;
    HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;
    HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                              const GUID* pSourceFormat) override;
    HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                         DWORD dwStopFlags) override;
    HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    HRESULT SetRate(double dRate) override;
    HRESULT GetRate(double* pdRate) override;
    HRESULT GetPreroll(LONGLONG* pllPreroll) override;

  protected:
    // The upstream pin's IMediaSeeking, with a reference: E_NOTIMPL when there is none.
    HRESULT GetPeerSeeking(IMediaSeeking** ppMS);

    IPin* m_pPin;
};

// The renderer's form: the current position is the stream time of the last sample rendered.
class CRendererPosPassThru : public CPosPassThru {
  public:
    CRendererPosPassThru(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin);

    // Records the end time of a rendered sample.
    HRESULT RegisterMediaTime(IMediaSample* pMediaSample);
    HRESULT ResetMediaTime();
    // The last rendered time when there is one, else upstream's answer.
    HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;

  private:
    std::atomic<bool> m_bHaveTime{false};
    std::atomic<LONGLONG> m_tLast{0};
};
