/*
 * Runs the life of an output file for a filter with several inputs. Pause opens a run, samples go
 * through Write, and the run is finished either when the last input ends or, failing that, at
 * Stop. m_running, changed under m_runLock, makes sure that only one of those two calls FinishRun.
 * Steps return a SinkStep with result, cause and source line, and Report lets only the first
 * failure of a run through.
 */
#include "dshow/filters/libavsink.h"

#include <algorithm>

#include "dshow/filters/averror.h"
#include "mfc/cstring.h"
#include "velisk/platform_log.h"

SinkStep SinkFailed(HRESULT hr, std::string cause, int line) {
    return {hr, std::move(cause), line};
}

// The libav error number has no HRESULT of its own here, so it survives only as text in the cause.
SinkStep AvFailed(const std::string& what, int err, int line) {
    return {E_FAIL, what + ": " + AvErrorText(err), line};
}

LibavSinkInput::LibavSinkInput(LibavSink* sink, const std::wstring& name)
    : CBaseInputPin(name.c_str(), sink, sink->FilterLock(), nullptr, name.c_str()), m_sink(sink) {}

HRESULT LibavSinkInput::CheckMediaType(const CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    return m_sink->CheckInputType(*this, *pmt);
}

HRESULT LibavSinkInput::GetMediaType(int iPosition, CMediaType* pmt) {
    return m_sink->InputType(*this, iPosition, pmt);
}

HRESULT LibavSinkInput::CompleteConnect(IPin* pReceivePin) {
    HRESULT hr = CBaseInputPin::CompleteConnect(pReceivePin);
    // The sink hears of a connection only once the base class has completed it.
    if (SUCCEEDED(hr)) m_sink->InputConnected(*this);
    return hr;
}

HRESULT LibavSinkInput::Receive(IMediaSample* pSample) {
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // S_FALSE counts too: a sample the base class declines, as during a flush, is not written, and
    // its answer goes back upstream unchanged.
    if (hr != S_OK) return hr;
    return m_sink->Write(*this, pSample);
}

HRESULT LibavSinkInput::EndOfStream() {
    // An end of stream on a pin that is not streaming is dropped with S_OK and does not mark the
    // input as ended.
    if (FAILED(CheckStreaming())) return S_OK;
    return m_sink->InputEnded(*this);
}

LibavSink::LibavSink(LPCWSTR name, LPUNKNOWN outer, REFCLSID clsid, const char* source, HRESULT* phr)
    : CBaseFilter(name, outer, &m_lock, clsid, phr), m_logName(CStringW(name).ToUtf8()), m_source(source) {}

LibavSink::~LibavSink() = default;

int LibavSink::GetPinCount() {
    CAutoLock lock(&m_lock);
    return int(m_inputs.size()) + (m_output ? 1 : 0);
}

CBasePin* LibavSink::GetPin(int n) {
    CAutoLock lock(&m_lock);
    // The output, if there is one, is pin 0 and shifts the inputs by one: with an output and two
    // inputs, n = 2 is m_inputs[1]. A number out of range gives null.
    if (m_output && n == 0) return m_output.get();
    if (m_output) --n;
    return n >= 0 && n < int(m_inputs.size()) ? m_inputs[size_t(n)].get() : nullptr;
}

HRESULT LibavSink::InputType(const LibavSinkInput&, int, CMediaType*) {
    return E_UNEXPECTED; // as a pin that proposes nothing
}

void LibavSink::InputConnected(LibavSinkInput&) {}

SinkStep LibavSink::EndInput(LibavSinkInput&, bool) {
    return {};
}

void LibavSink::CancelWaits() {}

HRESULT LibavSink::AnnounceEnd() {
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}

void LibavSink::SetOutput(std::unique_ptr<CBasePin> output) {
    CAutoLock lock(&m_lock);
    m_output = std::move(output);
}

void LibavSink::AddInput(std::unique_ptr<LibavSinkInput> input) {
    CAutoLock lock(&m_lock);
    m_inputs.push_back(std::move(input));
    IncrementPinVersion();
}

void LibavSink::ReplaceInputs(std::vector<std::unique_ptr<LibavSinkInput>> inputs) {
    CAutoLock lock(&m_lock);
    // After the swap the parameter owns the former pins, so they are destroyed once the lock has
    // been released.
    m_inputs.swap(inputs);
    IncrementPinVersion();
}

// The file is created as the graph leaves the stopped state.
HRESULT LibavSink::Pause() {
    CAutoLock lock(&m_lock);
    // Going from running to paused must not open the file again, so a run starts only from the
    // stopped state.
    if (m_State == State_Stopped) {
        CAutoLock run(&m_runLock);
        // Unconnected inputs count as ended from the start. Otherwise the test for the last input
        // in InputEnded could not succeed, and the run would stay open until Stop.
        for (auto& in : m_inputs)
            in->m_ended = !in->IsConnected();
        m_reported = false;
        const SinkStep step = OpenRun();
        if (!step.Ok()) {
            // The caller gets the error as the return value, so it is logged without an event. The
            // base Pause is skipped and m_running is not set.
            Log(step);
            return step.hr;
        }
        m_running = true;
    }
    return CBaseFilter::Pause();
}

HRESULT LibavSink::Stop() {
    // Waits are cancelled before the base class stops the pins, and the run is finished after
    // that. A failure to finish is logged but does not change Stop's result.
    CancelWaits();
    HRESULT hr = CBaseFilter::Stop();
    CompleteOpenRun();
    return hr;
}

void LibavSink::CompleteOpenRun() {
    SinkStep step;
    {
        CAutoLock run(&m_runLock);
        // Nothing is left to do when the last input's end has already finished the run.
        if (!m_running) return;
        m_running = false;
        step = FinishRun();
    }
    if (!step.Ok()) Report(step, false);
}

HRESULT LibavSink::Write(LibavSinkInput& pin, IMediaSample* sample) {
    const SinkStep step = WriteSample(pin, sample);
    // VFW_E_WRONG_STATE goes back to the caller without a log entry or an abort event, and does
    // not use up the run's one report.
    if (!step.Ok() && step.hr != VFW_E_WRONG_STATE) Report(step, true);
    return step.hr;
}

HRESULT LibavSink::InputEnded(LibavSinkInput& pin) {
    SinkStep step;
    {
        CAutoLock run(&m_runLock);
        // A repeated end, or one that arrives after the run was closed, is ignored.
        if (!m_running || pin.m_ended) return S_OK;
        pin.m_ended = true;
        const bool last = std::all_of(m_inputs.begin(), m_inputs.end(), [](auto& in) { return in->m_ended; });
        step = EndInput(pin, last);
        if (last) {
            m_running = false;
            // The run is finished even if EndInput failed, and the earlier failure is the one
            // kept.
            const SinkStep finished = FinishRun();
            if (step.Ok()) step = finished;
        } else if (step.Ok()) {
            return S_OK;
        }
    }
    // Reporting and announcing happen after m_runLock has been released.
    if (!step.Ok()) {
        Report(step, true);
        return step.hr;
    }
    return AnnounceEnd();
}

void LibavSink::Report(const SinkStep& step, bool notify) {
    // The atomic exchange lets one thread through when several inputs fail together; later
    // failures are not even logged. Pause clears the flag for the next run.
    if (m_reported.exchange(true)) return;
    Log(step);
    if (notify) NotifyEvent(EC_ERRORABORT, step.hr, 0);
}

void LibavSink::Log(const SinkStep& step) {
    // A step without a cause leaves no log entry; its result code is still returned or signalled.
    if (!step.cause.empty()) Platform_Log(2, m_logName + ": " + step.cause, m_source, step.line);
}
