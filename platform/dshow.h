// <dshow.h> as on Windows: the DirectShow types, interfaces and graph objects of dshow/dshow.h,
// which also says what differs from Windows.
#pragma once
#include "dshow/dshow.h"
