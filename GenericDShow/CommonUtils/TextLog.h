// A plain text log file that any caller can append lines to.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "win32/wintypes.h"

namespace Dsh {

// Appends one line to the file: before the process's first line in any file, the banner
// "\r\nLOG_BEGIN: " and 39 hyphens and "\r\n"; with bWithTime the local time
// "YYYY/MM/DD hh:mm:ss "; the format filled with its arguments (read as on Windows: %s and %c
// take wide text, %S, %hs and %hc narrow text, %ls and %lc wide text, %I64d a 64-bit number);
// "\r\n". The filled text is written as it is, never used as a format again; wide characters
// are written as UTF-8. FALSE when the file cannot be opened (the banner is then left to the
// next line that is written) or the line cannot be written to it. Callers on several threads
// serialise their calls themselves.
DSHOWUTIL_API BOOL WriteTextLog(const char* path, BOOL bWithTime, const wchar_t* format, ...);

} // namespace Dsh
