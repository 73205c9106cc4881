// Small wide-string utilities.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "mfc/cstring.h"
#include "win32/guid.h"

namespace Dsh {

// The format filled with its arguments, read as on Windows: %s and %c take wide text, %S, %hs
// and %hc narrow text, %ls and %lc wide text, %I64d a 64-bit number.
DSHOWUTIL_API CStringW FormatString(const wchar_t* format, ...);

// h = 1, then h = h * 263 + ch for every 16-bit character, modulo 2^32; a character beyond
// U+FFFF counts as its two UTF-16 halves.
DSHOWUTIL_API uint32_t HashString(const wchar_t* text);

// The string of that identifier in the current resource module's string table; empty when it is
// not there (the library itself carries none).
DSHOWUTIL_API CStringW LoadResString(UINT id);

// The GUID's 36-character text (lower case, no braces) into str; without a GUID str stays as it is.
DSHOWUTIL_API void GuidToString(const GUID* pGuid, CStringW& str);

} // namespace Dsh
