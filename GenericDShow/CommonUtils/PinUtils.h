// Pin lookup and graph search: counting a filter's pins, the n-th pin of a direction, connecting
// an output pin chosen by index to a given input pin, rendering a filter's first renderable
// output, walking upstream for an output pin of a major type, and finding the renderer of a major
// type. None of them logs, shows a message or throws. Pins and filters handed out through an
// out-pointer carry a reference of their own, except those of GetNthInputPin and
// GetNthOutputPin.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "dshow/dshow.h"

namespace Dsh {

// Counts the filter's input pins and its other pins (a pin whose direction cannot be read counts
// as an output). E_POINTER without an argument; the result of the last pin's direction query, or
// of the enumeration for a filter without pins.
DSHOWUTIL_API HRESULT CountPinsByDirection(IBaseFilter* pFilter, ULONG* pnInputs, ULONG* pnOutputs);
// Counts every pin; E_POINTER without an argument, else the enumeration's result.
DSHOWUTIL_API HRESULT CountPins(IBaseFilter* pFilter, ULONG* pnPins);

// The pin of direction dir at index n (pins of that direction counted alone, from 0, in
// enumeration order), with a reference of its own. E_FAIL when there is no such pin.
DSHOWUTIL_API HRESULT GetNthPin(IBaseFilter* pFilter, PIN_DIRECTION dir, int n, IPin** ppPin);
// The same without a reference: the filter keeps its pins alive, and the caller must not release
// the pin. NULL when there is none.
DSHOWUTIL_API IPin* GetNthInputPin(IBaseFilter* pFilter, int n);
DSHOWUTIL_API IPin* GetNthOutputPin(IBaseFilter* pFilter, int n);

// Connects output pin nOutput of pSrc (outputs counted alone) to pIn: directly when bDirect, else
// with the graph's intelligent connect. E_FAIL when the outputs cannot be listed, E_INVALIDARG for
// an index out of range (the graph is not touched), else the graph's answer.
DSHOWUTIL_API HRESULT ConnectManuallyToPin(IGraphBuilder* pGraph, IBaseFilter* pSrc, UINT nOutput, IPin* pIn,
                                           bool bDirect);

// Renders the filter's output pins in enumeration order until one renders: S_OK then (the pins
// after it stay unrendered), E_UNEXPECTED when none does or the pins cannot be enumerated.
DSHOWUTIL_API HRESULT RenderFirstOutputPin(IGraphBuilder* pGraph, IBaseFilter* pFilter);

// Walks upstream from pStart's filter: each filter's output pins are tested by the first media
// type they offer, and its last input pin in enumeration order leads on to the pin it is
// connected to. The match at index n (0: the first met) goes to *ppPin with a reference.
// E_POINTER without ppPin, E_FAIL when the walk ends without it.
DSHOWUTIL_API HRESULT FindUpstreamPinByType(IPin* pStart, GUID majortype, int n, IPin** ppPin);

// The first filter of the graph (in its enumeration order) with exactly one input pin and no
// output pin whose input is connected with a type of the major type. S_OK with *ppFilter (a
// reference) when found, S_OK and NULL when no renderer matched; the failure of a renderer's
// connection type (VFW_E_NOT_CONNECTED for an unconnected one) ends the search with that result.
// E_NOINTERFACE without a graph, E_POINTER without a major type. Without ppFilter the search runs
// as well and a renderer that matches gives E_POINTER (its reference is not kept).
DSHOWUTIL_API HRESULT LocateRenderer(IGraphBuilder* pGraph, const GUID* pMajorType, IBaseFilter** ppFilter);
DSHOWUTIL_API HRESULT LocateAudioRenderer(IGraphBuilder* pGraph, IBaseFilter** ppFilter);
DSHOWUTIL_API HRESULT LocateVideoRenderer(IGraphBuilder* pGraph, IBaseFilter** ppFilter);

} // namespace Dsh
