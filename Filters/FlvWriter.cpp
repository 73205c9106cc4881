/*
 * Owns the output file and the one input pin that feeds it. The file is created in the
 * constructor, before a sample can arrive; the pin then passes its samples to WriteSample, which
 * appends them under the write lock and reports a failure to the graph.
 */
#include "Filters/FlvWriter.h"

#include <new>

#include "Orvantis/LogHolder.h"
#include "dshow/filters/filterclass.h"

#define ORV_LOG_SOURCE ".\\Filters\\FlvWriter.cpp"

FlvWriter* FlvWriter::CreateInstance(const CStringW& fileName, BOOL hasAudio, HRESULT* phr) {
    HRESULT hr = S_OK;
    // A writer whose file could not be created is still returned, so callers must check the result
    // as well as the pointer.
    FlvWriter* writer = new (std::nothrow) FlvWriter(fileName, hasAudio != FALSE, &hr);
    if (!writer) hr = E_OUTOFMEMORY;
    if (phr) *phr = hr;
    return writer;
}

// phr is written without a check: CreateInstance passes its own local here, so a caller's null
// pointer stops there.
FlvWriter::FlvWriter(const CStringW& fileName, bool hasAudio, HRESULT* phr)
    : CBaseFilter(L"Flv File Writer", nullptr, &m_csWrite, CLSID_FlvWriter), m_pin(this, &m_csPin, nullptr) {
    const HRESULT hr = m_file.Create(fileName, hasAudio);
    if (FAILED(hr)) ORV_ERROR("Can't create FLV file");
    *phr = hr;
}

FlvWriter::~FlvWriter() = default;

HRESULT FlvWriter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int FlvWriter::GetPinCount() {
    return 1;
}

CBasePin* FlvWriter::GetPin(int n) {
    return n == 0 ? &m_pin : nullptr;
}

HRESULT FlvWriter::WriteSample(IMediaSample* pSample) {
    CAutoLock lock(&m_csWrite);
    if (!m_file.IsOpen()) return S_OK;
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    const LONG length = pSample->GetActualDataLength();
    // An empty sample writes nothing but still answers with an earlier failure.
    const HRESULT hr = m_file.Append(data, data && length > 0 ? size_t(length) : 0);
    // A file with a hole in it is no export: the host learns of it from the graph, once.
    if (HRESULT failure = m_file.TakeNewFailure(); FAILED(failure)) NotifyEvent(EC_ERRORABORT, failure, 0);
    // The event goes out once, but this result carries the stored failure back to the pin for
    // later samples too.
    return hr;
}

HRESULT CreateFlvWriter(CStringW fileName, BOOL hasAudio, void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    HRESULT hr = E_FAIL;
    FlvWriter* writer = FlvWriter::CreateInstance(fileName, hasAudio, &hr);
    return HandOutFilter(writer, hr, IID_IBaseFilter, ppFilter);
}
