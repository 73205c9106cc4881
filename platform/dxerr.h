// <dxerr.h> as on Windows: the symbolic name of an HRESULT ("E_FAIL", "VFW_E_NOT_CONNECTED"),
// or "Unknown", in its wide form; this platform's builds are wide, so DXGetErrorString is it.
#pragma once
#include "dxerr/dxerr.h"

inline const WCHAR* DXGetErrorStringW(HRESULT hr) {
    return DXGetErrorString9W(hr);
}
#define DXGetErrorString DXGetErrorStringW
