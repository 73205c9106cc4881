// The wide-path stream open of the Windows run time and the process id.
#pragma once
#include <cstdio>

#include "win32/wintypes.h"

// fopen on the UTF-8 form of path; the mode is narrowed as it is ("wb", "rb", and the C run
// time's "wbx", which creates the file only when nothing, not even a link, is at the path).
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);

DWORD GetCurrentProcessId();
