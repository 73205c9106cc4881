// The running object table: a graph registered under "FilterGraph %08x pid %08x" (its IUnknown
// pointer value and the process id, lower-case hexadecimal) for graph tools to attach to while it
// runs. The table here belongs to the process (see the README): tools in the same process find
// the graph, tools of other processes do not. None of them logs or throws.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "dshow/dshow.h"

namespace Dsh {

// Registers the graph, keeping it alive until its entry is revoked; *pdwRegister gets the
// registration value. E_POINTER without a graph or a value (nothing is registered); the failing
// step's HRESULT; S_OK also when the table answered another success.
DSHOWUTIL_API HRESULT AddGraphToRot(IUnknown* pUnkGraph, DWORD* pdwRegister);
// Revokes the entry of a registration value.
DSHOWUTIL_API void RevokeGraphFromRot(DWORD dwRegister);
// Registers the graph, shows "Graph added to ROT" (caption "DshHelper") and revokes the entry
// when the box is closed; nothing when the registration fails.
DSHOWUTIL_API void ShowGraphInRot(IUnknown* pUnkGraph);

} // namespace Dsh
