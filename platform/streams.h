// <streams.h> as on Windows: the DirectShow base classes of dshow/streams.h, over everything
// <dshow.h> brings.
#pragma once
#include "dshow.h"
#include "dshow/streams.h"
