// A stop of every child process that this process runs, for a host that has been asked to stop
// (Ctrl-C, SIGTERM, SIGHUP) while the library waits for ffmpeg, dvdauthor or the image builder.
// The library installs no signal handler of its own: the host's handler, or a thread it wakes,
// calls RequestChildProcessStop, and every wait for a child (ChildProcess in win32/process.h)
// then ends its child (SIGTERM to the child's process group, SIGKILL after kChildStopGraceMs)
// and refuses to start another, so that the caller's job ends with the child's failure. The
// burner (quarrow) cancels a burn in progress on the same request.
#pragma once
#include <mutex>
#include <sys/types.h>

// How long a child may take to end after SIGTERM before SIGKILL ends it.
constexpr int kChildStopGraceMs = 3000;

// From any thread (not from a signal handler). It stays requested until cleared.
void RequestChildProcessStop();
bool ChildProcessStopRequested();
// For a process that goes on after a stop it asked for (and for tests).
void ClearChildProcessStop();
// A descriptor that polls readable while a stop is requested; -1 when it cannot be made.
int ChildProcessStopFd();

// SIGKILL to the process group of every child that runs now, and a stop for any to come: the
// last thing a host does before it ends at once, so that no child outlives it. From any thread
// (not from a signal handler).
void KillChildProcesses();

// The register behind KillChildProcesses, kept by ChildProcess. A child is started and registered
// under LockChildStarts(), which KillChildProcesses takes too, so that no child can start
// unseen by a kill. RegisterChildProcess gives the child's slot, or -1 when the register is full
// (the child then runs unregistered).
std::unique_lock<std::mutex> LockChildStarts();
int RegisterChildProcess(pid_t pid);
void UnregisterChildProcess(int slot);
