// Runs the host's graph to the end of the export, with the status line and the stop signals.
#pragma once
#include <string>

#include "dshow/dshow.h"
#include "progress.h"

class HostSource;
class StopSignals;

struct RunSettings {
    long totalFrames = 0;
    double frameSeconds = 0; // media seconds per frame
    double finishShare = 0;  // of the job: what the writer does once every frame is in
    ProgressBar::Mode progress = ProgressBar::Mode::Auto;
    const StopSignals* signals = nullptr; // may be NULL
};

struct RunOutcome {
    bool completed = false; // the graph reached its end (also after a stop signal)
    std::string error;      // why not, or why the result is no export
    int signal = 0;         // the stop signal that ended the source early, or 0
    long frames = 0;        // frames the source delivered
};

// Runs the graph until every writer has finished; a first stop signal ends the source's streams
// at the next frame, so that the writers finish their files with what they have.
RunOutcome RunToEnd(IGraphBuilder* graph, HostSource* source, const RunSettings& settings);

// "0x80004005 (E_FAIL)"
std::string HrCodeAndName(HRESULT hr);
