/*
 * One atomic slot holds the observer; notifying loads it once and calls it on the notifying
 * thread.
 */
#include "lifecycle/lifecycle.h"

#include <atomic>

namespace {
std::atomic<LifecycleObserver> g_observer{nullptr};
}

void Platform_SetLifecycleObserver(LifecycleObserver observer) {
    g_observer.store(observer);
}

void Platform_NotifyLifecycle(const char* event) {
    if (LifecycleObserver o = g_observer.load()) o(event);
}
