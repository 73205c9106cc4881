// DSH_API marks the functions of the DirectShow utility library that liborvantis.so exports to
// its hosts; everything else of the library stays hidden behind -fvisibility=hidden.
#pragma once

#if defined(ORVANTIS_BUILDING_LIBRARY)
#define DSH_API __attribute__((visibility("default")))
#else
#define DSH_API
#endif
