// A host's graph for tests of the export objects: a test source with a video pin and, when asked,
// an audio pin, and what a test asks of the graph the export object built.
#pragma once
#include <string>
#include <vector>

#include "dshow/streams.h"
#include "orvantis/orvantis.h"

struct HostGraph {
    CComPtr<IGraphBuilder> graph;
    CComPtr<IBaseFilter> source;
    CComPtr<IPin> videoPin, audioPin;

    // A host source "Host Source" with a 32x32 RGB32 video pin of 10 samples of 0.4 s and, when
    // asked, a PCM audio pin; or a video pin that offers sound only (no converter makes video of
    // it).
    explicit HostGraph(bool withAudio, bool videoIsSound = false);

    // The names of the graph's filters in enumeration order.
    std::vector<std::wstring> FilterNames();
    CComPtr<IBaseFilter> Find(const wchar_t* name);
    // Asks the library for the record's export object and has it render the host's pins.
    HRESULT Export(ExportSettings& s);
    // Runs the graph until it completes (or 60 s), stops it and returns the completion's code.
    LONG Run();
};

// The filter whose input pin the given output pin is connected to.
CComPtr<IBaseFilter> DownstreamOf(IPin* out);

// "filter/pin" of the input pin the given output pin is joined to, empty when not joined.
std::wstring JoinedInput(IPin* out);
