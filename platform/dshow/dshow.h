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
#pragma once
#include "com/comptr.h"
#include "com/devenum.h"
#include "dshow/formats.h"
#include "dshow/interfaces.h"
#include "dshow/types.h"
#include "dshow/uuids.h"
