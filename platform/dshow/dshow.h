// What a host includes to build and run a graph: the DirectShow types, identifiers, format
// blocks and interfaces, COM object creation, smart pointers and the system device enumerator.
//
// A graph is built and run as on Windows:
//
//     CComPtr<IGraphBuilder> pGraph;
//     pGraph.CoCreateInstance(CLSID_FilterGraph);            // or CoCreateInstance(..., IID_IGraphBuilder)
//     pGraph->AddFilter(pSource, L"Source");
//     pGraph->AddFilter(pRenderer, L"Renderer");
//     pGraph->Connect(pSourcePin, pRendererPin);              // may insert the colour converter
//     CComQIPtr<IMediaControl> pControl(pGraph);
//     CComQIPtr<IMediaEventEx> pEvent(pGraph);
//     pControl->Run();
//     LONG code;
//     pEvent->WaitForCompletion(INFINITE, &code);             // EC_COMPLETE once every sink ended
//     pControl->Stop();
//
// Filters are written on the base classes of dshow/streams.h. There is no reference clock:
// renderers take each sample as it arrives once the graph runs.
//
// The usual spellings work: <windows.h>, <dshow.h>, <streams.h>, <objbase.h>, <strmif.h>,
// <uuids.h>, <mmreg.h>, <olectl.h>, <atlbase.h>, <dxerr.h> and <dxerr9.h> forward to these
// headers and bring what they bring on Windows, and CheckPointer, ZeroMemory, IID_PPV_ARGS,
// AMGetErrorText, DIBSIZE and GetBitmapSize are there.
// The headers need C++17 or later. What differs from Windows:
// - The Win32 types keep their Windows widths on a 64-bit Linux: LONG and ULONG are 32 bits,
//   so a long* does not convert to LONG* (declare LONG, not long, for IMediaEventEx codes and
//   the like); HRESULT is a 32-bit int; pointer-sized types (LONG_PTR, UINT_PTR) are 64 bits.
// - WCHAR is wchar_t, 32 bits here: wide strings are UTF-32 in memory, L"" literals as usual;
//   CStringW converts to UTF-8 at the system's calls (paths, environment).
// - There is no registry of COM classes on disk: the system filters are registered in the
//   process, CoCreateInstance finds them, and a host's own filters are created with new.
// - There is no message loop and no reference clock; message boxes print to standard error and
//   answer at once; named events are shared within the process only.
// - __uuidof(I) needs the interface type (not an object); interfaces carry their identifiers
//   through ORVANTIS_IID.
// - The process log goes where $ORVANTIS_LOG says (see velisk/velisk.h).
#pragma once
#include "com/comptr.h"
#include "com/devenum.h"
#include "dshow/errors.h"
#include "dshow/formats.h"
#include "dshow/interfaces.h"
#include "dshow/types.h"
#include "dshow/uuids.h"
#include "win32/memory.h"
