// The DirectShow utility library is offered to the library's hosts: what it declares with
// DSHOWUTIL_API is exported from liborvantis.so, everything else stays inside.
#pragma once

#if defined(ORVANTIS_BUILDING_LIBRARY)
#define DSHOWUTIL_API __attribute__((visibility("default")))
#else
#define DSHOWUTIL_API
#endif
