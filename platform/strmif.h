// <strmif.h> as on Windows: the DirectShow interfaces (pins, filters and their enumerators, media
// samples and allocators, the filter graph, seeking, frame stepping, the file sink, the system
// device enumerator) with the COM interfaces they build on (IPersistStream, and
// ISpecifyPropertyPages with its CAUUID).
#pragma once
#include "com/devenum.h"
#include "com/propertypages.h"
#include "dshow/framestep.h"
#include "dshow/interfaces.h"
#include "dshow/persiststream.h"
#include "dshow/types.h"
