// <dxerr9.h> as on Windows: the symbolic name of an HRESULT ("E_FAIL", "VFW_E_NOT_CONNECTED"),
// or "Unknown", in its wide form; this platform's builds are wide, so DXGetErrorString9 is it.
#pragma once
#include "dxerr/dxerr.h"

#define DXGetErrorString9 DXGetErrorString9W
