#pragma once
#include "win32/hresult.h"

// The name of the constant for a known HRESULT ("E_FAIL", "VFW_E_CANNOT_CONNECT"), or "Unknown".
// The text is static and must not be freed.
const WCHAR* DXGetErrorString9W(HRESULT hr);
