// The text of an HRESULT for a host's message, as AMGetErrorText gives it on Windows.
#pragma once
#include "win32/hresult.h"

// A buffer of this many characters holds every text.
#define MAX_ERROR_TEXT_LEN 160

// Writes the text for hr into buffer (at most maxLen characters with the terminating zero) and
// returns the characters written without the zero; 0 when there is no buffer. The text is the
// code's symbolic name and value, as "E_FAIL (0x80004005)"; a longer text is cut to fit.
DWORD AMGetErrorTextW(HRESULT hr, WCHAR* buffer, DWORD maxLen);
DWORD AMGetErrorTextA(HRESULT hr, char* buffer, DWORD maxLen);
// Wide, as in a Unicode build on Windows.
#define AMGetErrorText AMGetErrorTextW
