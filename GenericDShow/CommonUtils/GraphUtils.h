// Filter lookup and pin-by-pin connection in a filter graph. The functions keep no state, never
// throw, and release every reference they take on every path; pins and filters handed out carry
// a reference of their own.
#pragma once
#include <vector>

#include "GenericDShow/CommonUtils/DshApi.h"
#include "com/comptr.h"
#include "dshow/dshow.h"
#include "mfc/cstring.h"

namespace Dsh {

// Counted pin references in the filter's enumeration order.
typedef std::vector<CComPtr<IPin>> PinList;

// Creates the first device of a category (CLSID_VideoCompressorCategory,
// CLSID_LegacyAmFilterCategory, ...) whose "FriendlyName" equals name, compared with or without
// regard to case, into *ppFilter. false when the category is empty or unknown, no device has
// that name, or the device's filter could not be created; later devices of the same name are
// never looked at.
DSH_API bool FindFilterByFriendlyName(GUID category, CStringW name, IBaseFilter** ppFilter,
                                      bool bCaseSensitive);

// Replaces the list's contents with the filter's pins of one direction. E_FAIL (list untouched)
// when the pins cannot be enumerated; a pin whose information cannot be read ends the walk with
// the pins found so far.
DSH_API HRESULT GetFilterPins(IBaseFilter* pFilter, PIN_DIRECTION dir, PinList& pins);

// Connects pOut to input pin nInput of pDest (input pins counted alone, in enumeration order):
// directly (IGraphBuilder::ConnectDirect, no media type) when bDirect, else with the graph's
// intelligent connect. E_FAIL when the pins cannot be listed, E_INVALIDARG when the index is out
// of range; otherwise the graph's answer unchanged.
DSH_API HRESULT ConnectManually(IGraphBuilder* pGraph, IPin* pOut, IBaseFilter* pDest, int nInput,
                                bool bDirect = false);

// The same from output pin nOutput of pSrc (output pins counted alone).
DSH_API HRESULT ConnectFiltersManually(IGraphBuilder* pGraph, IBaseFilter* pSrc, int nOutput,
                                       IBaseFilter* pDest, int nInput, bool bDirect = false);

// Tries every output pin of pSrc (outer loop) against every input pin of pDest (inner loop),
// in enumeration order, with intelligent connect; S_OK at the first pair that connects, else
// E_UNEXPECTED.
DSH_API HRESULT ConnectFilters(IGraphBuilder* pGraph, IBaseFilter* pSrc, IBaseFilter* pDest);

} // namespace Dsh
