// What the library's two encoder filters share about their output pins: the single stream type
// they offer and the single buffer they ask for.
#pragma once
#include "dshow/streams.h"

namespace Dsh {

// Position 0: MEDIATYPE_Stream with the given subtype and no format block (the type's old format
// freed, the rest as InitMediaType leaves it). E_INVALIDARG before 0, VFW_S_NO_MORE_ITEMS after.
HRESULT GetStreamOutputType(int iPosition, CMediaType* pMediaType, const GUID& subtype);

// Asks the allocator for one buffer of the given size; its failure as it comes, E_FAIL when it
// grants fewer or smaller buffers.
HRESULT RequestSingleBuffer(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest, LONG bytes);

} // namespace Dsh
