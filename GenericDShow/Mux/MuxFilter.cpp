/*
 * Passes calls between the pins, the logic and the gate. The input pins bring arrivals and ends
 * with the streaming lock held, and the filter lock is taken inside it; the reverse order could
 * deadlock. Delivery goes on to the output pin, and the backlog is then published to the gate.
 */
#include "GenericDShow/Mux/MuxFilter.h"

#include "GenericDShow/Mux/MuxOutputPin.h"

MuxFilter::MuxFilter(const wchar_t* name, LPUNKNOWN pUnk, REFCLSID clsid, MuxLogic* pLogic, CBasePin* pVideo,
                     MuxOutputPin* pOutput, CBasePin* pAudio)
    : CBaseFilter(name, pUnk, &m_csFilter, clsid), m_pLogic(pLogic), m_pVideo(pVideo), m_pOutput(pOutput),
      m_pAudio(pAudio) {}

MuxFilter::~MuxFilter() = default;

HRESULT MuxFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* MuxFilter::GetPin(int n) {
    switch (n) {
    case 0:
        return m_pVideo;
    case 1:
        return m_pOutput;
    case 2:
        return m_pAudio;
    default:
        return nullptr;
    }
}

MuxAdd MuxFilter::AddVideo(const uint8_t* data, size_t n, bool keyFrame) {
    CAutoLock lock(&m_csFilter);
    return m_pLogic->AddVideo(data, n, keyFrame);
}

MuxAdd MuxFilter::AddAudio(const uint8_t* data, size_t n) {
    CAutoLock lock(&m_csFilter);
    return m_pLogic->AddAudio(data, n);
}

bool MuxFilter::EndVideo() {
    CAutoLock lock(&m_csFilter);
    return m_pLogic->EndVideo();
}

bool MuxFilter::EndAudio() {
    CAutoLock lock(&m_csFilter);
    return m_pLogic->EndAudio();
}

HRESULT MuxFilter::Stop() {
    // Makes the wait condition false, so an input blocked in WaitForRoom can return.
    m_gate.SetStreaming(false); // first: the base takes the filter lock
    return CBaseFilter::Stop();
}

HRESULT MuxFilter::Pause() {
    const HRESULT hr = CBaseFilter::Pause();
    // A pause out of the running state repeats true, which keeps the stalls already noted; a
    // failed pause leaves the gate as it was.
    if (SUCCEEDED(hr)) m_gate.SetStreaming(true);
    return hr;
}

HRESULT MuxFilter::DeliverQueued() {
    return m_pOutput->DeliverPending();
}

void MuxFilter::PublishBacklog() {
    // A side counts as full from 256 waiting units on; 255 still let its pin return.
    m_gate.Publish(m_pLogic->Backlog(MuxSide::Video) >= MuxLogic::kMaxBacklog,
                   m_pLogic->Backlog(MuxSide::Audio) >= MuxLogic::kMaxBacklog,
                   m_pOutput->IsConnected() != FALSE);
}
