// An observer of the platform's module events (module states built and torn down, the
// application object's start and exit, the log created and released), so that a host or a test
// can see the order in which a library loads and unloads. Events are short fixed texts.
#pragma once

typedef void (*LifecycleObserver)(const char* event);
// NULL stops observing.
void Platform_SetLifecycleObserver(LifecycleObserver observer);
void Platform_NotifyLifecycle(const char* event);
