// MFC's resource module: the module whose resources (string tables) the library's lookups read.
#pragma once
#include "win32/wintypes.h"

// The current resource module; unless set, the library's own module, which carries no strings.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
