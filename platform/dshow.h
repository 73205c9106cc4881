// <dshow.h> as on Windows: <windows.h> and the property frame of <olectl.h> under the DirectShow
// interfaces (<strmif.h>), identifiers (<uuids.h>), types, format blocks, error texts, smart
// pointers and the system device enumerator of dshow/dshow.h, which also says what differs from
// Windows. DXGetErrorString9W, which Windows declares in <dxerr9.h>, comes with it too.
#pragma once
#include "dshow/dshow.h"
#include "dxerr/dxerr.h"
#include "olectl.h"
#include "strmif.h"
#include "uuids.h"
#include "windows.h"
