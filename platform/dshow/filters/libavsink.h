// What the platform's file sinks that write through libavformat (the "AVI Mux", the "WM ASF
// Writer") share: their input pins and the life of one run.
//
// - Pause from stopped opens the run (OpenRun): the file and its streams are set up from the
//   connected inputs; a failure is Pause's answer.
// - Each sample at an input goes to WriteSample, each end of stream to EndInput; when every
//   connected input has ended the file is completed (FinishRun) and the end announced
//   (AnnounceEnd).
// - The first failure of a run is written to the log with its cause (libav's own words where
//   libav failed) and, while the graph runs, sent to it as one EC_ERRORABORT.
// - Stop completes a file that was not completed yet, so that a stopped export leaves a file
//   that players read up to where it stopped.
//
// Two locks: the filter lock (state, pins, connections) and the run lock, which keeps the run's
// state (the muxer, the inputs' ends) between the inputs' streaming threads. The filter lock is
// taken before the run lock, never while holding it.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dshow/basefilter.h"
#include "dshow/basepin.h"

// How a step of a run went: S_OK, or a failure and its cause for the log (empty when the cause
// has been logged already, as a file's own write failure is).
struct SinkStep {
    SinkStep() = default;
    SinkStep(HRESULT result, std::string why = {}, int at = 0)
        : hr(result), cause(std::move(why)), line(at) {}
    bool Ok() const { return SUCCEEDED(hr); }

    HRESULT hr = S_OK;
    std::string cause;
    int line = 0; // where in the format's source the failure was found
};

SinkStep SinkFailed(HRESULT hr, std::string cause, int line);
// A libav call that failed with err: E_FAIL, the cause being what failed and libav's words.
SinkStep AvFailed(const std::string& what, int err, int line);

class LibavSink;

class LibavSinkInput : public CBaseInputPin {
  public:
    LibavSinkInput(LibavSink* sink, const std::wstring& name);

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;

    // Whether the input has ended in this run (an unconnected one has from the start); under
    // the run lock.
    bool Ended() const { return m_ended; }

  private:
    friend class LibavSink;
    LibavSink* m_sink;
    bool m_ended = false;
};

class LibavSink : public CBaseFilter {
  public:
    // The output pin first when the format has one, then the inputs.
    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    HRESULT Pause() override;
    HRESULT Stop() override;

  protected:
    // name: the filter's, which also starts its log entries; source: its source file, for them.
    LibavSink(LPCWSTR name, LPUNKNOWN outer, REFCLSID clsid, const char* source, HRESULT* phr);
    ~LibavSink() override;

    // The format's part.
    // Whether the input takes mt: S_OK, else VFW_E_TYPE_NOT_ACCEPTED.
    virtual HRESULT CheckInputType(const LibavSinkInput& pin, const CMediaType& mt) = 0;
    // The types the input offers, as GetMediaType; none (E_UNEXPECTED) unless the format says.
    virtual HRESULT InputType(const LibavSinkInput& pin, int position, CMediaType* mt);
    // The input has been connected; under the filter lock.
    virtual void InputConnected(LibavSinkInput& pin);
    // Creates the file and its streams for the connected inputs; under both locks.
    virtual SinkStep OpenRun() = 0;
    // Writes a sample that arrived at the input. Runs without a lock: the format holds
    // RunLock() while it touches the run's state, and may wait outside it for another input to
    // catch up. VFW_E_WRONG_STATE (no run) is no failure of the run.
    virtual SinkStep WriteSample(LibavSinkInput& pin, IMediaSample* sample) = 0;
    // The input has ended (last: the last one of the run); under the run lock.
    virtual SinkStep EndInput(LibavSinkInput& pin, bool last);
    // Completes and closes the run's file; under the run lock.
    virtual SinkStep FinishRun() = 0;
    // Wakes a WriteSample that waits, as the graph stops.
    virtual void CancelWaits();
    // Announces the end of a completed run: EC_COMPLETE to the graph unless the format says.
    virtual HRESULT AnnounceEnd();

    // Completes a run that is still open; a failure is logged. A format's destructor calls it,
    // since the base's can no longer reach the format.
    void CompleteOpenRun();

    void SetOutput(std::unique_ptr<CBasePin> output);
    void AddInput(std::unique_ptr<LibavSinkInput> input);
    void ReplaceInputs(std::vector<std::unique_ptr<LibavSinkInput>> inputs);
    const std::vector<std::unique_ptr<LibavSinkInput>>& Inputs() const { return m_inputs; }
    CCritSec* FilterLock() { return &m_lock; }
    CCritSec* RunLock() { return &m_runLock; }

  private:
    friend class LibavSinkInput;
    HRESULT Write(LibavSinkInput& pin, IMediaSample* sample);
    HRESULT InputEnded(LibavSinkInput& pin);
    // The run's first failure: logged, and sent to the graph when notify is set.
    void Report(const SinkStep& step, bool notify);
    void Log(const SinkStep& step);

    CCritSec m_lock;
    CCritSec m_runLock;
    const std::string m_logName;
    const char* const m_source;
    std::unique_ptr<CBasePin> m_output;
    std::vector<std::unique_ptr<LibavSinkInput>> m_inputs;
    bool m_running = false; // under the run lock
    std::atomic<bool> m_reported{false};
};
