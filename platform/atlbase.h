// <atlbase.h> as on Windows, as far as this platform has ATL: the smart pointers CComPtr and
// CComQIPtr, with <windows.h> under them as on Windows.
#pragma once
#include "com/comptr.h"
#include "windows.h"
