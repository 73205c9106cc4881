// <olectl.h> as on Windows: the property frame (OleCreatePropertyFrame) over the pages that an
// object names through ISpecifyPropertyPages and its CAUUID, whose array the caller frees with
// CoTaskMemFree.
#pragma once
#include "com/combase.h"
#include "com/propertypages.h"
