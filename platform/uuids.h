// <uuids.h> as on Windows: DirectShow's major types, subtypes, format types, time formats, filter
// categories and the class identifiers of the graph manager and the system filters.
#pragma once
#include "dshow/uuids.h"
