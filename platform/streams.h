// <streams.h> as on Windows: the DirectShow base classes of dshow/streams.h.
#pragma once
#include "dshow/streams.h"
