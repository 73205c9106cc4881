// Whether a process of a test's making still runs, for tests that no child outlives its parent.
#pragma once
#include <sys/types.h>

// Neither gone nor a zombie waiting for its reaper.
bool ProcessRuns(pid_t pid);
// Whether the process is gone, or about to be: a killed process ends once the kernel next runs
// it, which a loaded machine may put off for a while.
bool ProcessEnds(pid_t pid);
