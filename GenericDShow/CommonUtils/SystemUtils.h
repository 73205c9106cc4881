// Small system utilities of the DirectShow utility library.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "mfc/cstring.h"
#include "win32/files.h"
#include "win32/guid.h"

namespace Dsh {

// One new UUID, into either or both outputs (lower-case 36-character text, no braces).
DSHOWUTIL_API void CreateGuid(GUID* pGuid, CStringW* pStr);

// true when something exists at the path (a search pattern: folders and wildcards match too).
// The record, when given, gets the search's find data, zeroed when nothing was found.
DSHOWUTIL_API bool FileExists(LPCWSTR path, WIN32_FIND_DATAW* pData);

// The folder of the host's executable with a trailing separator ('/' on this platform); the path
// is cut at its last '\' or '/'. A lone separator when the platform gives no path.
DSHOWUTIL_API CStringW GetAppFolder();

} // namespace Dsh
