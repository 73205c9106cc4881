/*
 * Runs a filter graph until it completes, aborts or fails, and reports which in a RunOutcome. One
 * loop does everything: it waits briefly for a graph event, looks for a stopping signal, and
 * updates the progress line from the source's frame count. A signal does not break the loop but
 * asks the source to end, so that the writer can still close its file and the graph ends by its
 * own event.
 */
#include "run_graph.h"

#include <cstdio>

#include "HostSource.h"
#include "dxerr/dxerr.h"
#include "finish_estimate.h"
#include "mfc/cstring.h"
#include "signals.h"

std::string HrCodeAndName(HRESULT hr) {
    char buf[64];
    // The cast to unsigned gives the usual eight digits for failure codes, which are negative as
    // HRESULT.
    std::snprintf(buf, sizeof buf, "0x%08X", uint32_t(hr));
    return std::string(buf) + " (" + CStringW(DXGetErrorString9W(hr)).ToUtf8() + ")";
}

RunOutcome RunToEnd(IGraphBuilder* graph, HostSource* source, const RunSettings& settings) {
    RunOutcome outcome;
    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    if (!control || !events) {
        outcome.error = "the graph offers no media control";
        return outcome;
    }
    ProgressBar progress(settings.totalFrames, settings.frameSeconds, settings.progress);
    // Acts once: a signal already recorded in the outcome ends it early, so RequestEnd and the
    // note are not repeated on every turn.
    auto stopRequested = [&] {
        if (outcome.signal || !settings.signals || !settings.signals->Received()) return;
        outcome.signal = settings.signals->Received();
        source->RequestEnd();
        progress.Note("orvantis-export: stopping: the writer finishes its file with the frames so far; a "
                      "second signal ends the export at once");
    };
    // A signal that came before the run is honoured here, so the source is told to end before it
    // is started.
    stopRequested();
    FinishEstimate finish;
    finish.Begin();
    HRESULT hr = control->Run();
    if (FAILED(hr)) {
        outcome.error = "the graph does not run: " + HrCodeAndName(hr);
        return outcome;
    }
    bool framesIn = false;
    for (;;) {
        LONG ev;
        LONG_PTR p1, p2;
        // The wait of 100 ms also sets the pace of the loop: without events, signals and progress
        // are looked at about ten times a second.
        if (events->GetEvent(&ev, &p1, &p2, 100) == S_OK) {
            // The parameters may be freed before p1 is used below, because for EC_ERRORABORT it
            // holds the HRESULT itself and not a pointer.
            events->FreeEventParams(ev, p1, p2);
            if (ev == EC_COMPLETE || ev == EC_USERABORT) {
                outcome.completed = true;
                break;
            }
            if (ev == EC_ERRORABORT) {
                const std::string why = source->Error();
                // A stop that comes before the first frame leaves the writers nothing to finish:
                // the GIF writer, which makes no animation of no frame, reports that as an error.
                // The export was stopped, not failed, and nothing of it is kept.
                if (outcome.signal && source->VideoEnded() && source->FramesDelivered() == 0 && why.empty()) {
                    outcome.completed = true;
                    break;
                }
                outcome.error = "the graph reported an error: " + HrCodeAndName(HRESULT(p1)) +
                                (why.empty() ? "" : ": " + why);
                break;
            }
        }
        stopRequested();
        // Tells the estimate just once that the frames are in, so that it can time the finishing
        // work from that moment.
        if (!framesIn && source->VideoEnded()) {
            framesIn = true;
            finish.FramesIn();
        }
        const long frames = source->FramesDelivered();
        progress.Update(frames,
                        JobFraction(frames, settings.totalFrames, settings.finishShare, finish.Done(), false),
                        framesIn);
    }
    // Read again after the loop, since frames may have arrived after the last update.
    outcome.frames = source->FramesDelivered();
    // A source that failed has failed the export, whichever event came first.
    if (outcome.completed && !source->Error().empty()) {
        outcome.completed = false;
        outcome.error = "the source reported an error: " + source->Error();
    }
    // A stopped run counts as completed in the outcome, but its progress line must not claim the
    // whole job.
    progress.Finish(outcome.frames, outcome.completed && !outcome.signal);
    control->Stop();
    return outcome;
}
