// <objbase.h> as on Windows: COM's start-up, object creation and task memory, GUIDs and their
// texts, UUIDs, the structured storage (IStream, IStorage, StgCreateDocfile, StgOpenStorage),
// persistence in a stream (IPersist, IPersistStream), monikers and the running object table
// (CreateItemMoniker, GetRunningObjectTable). <windows.h> brings it too, as on Windows.
#pragma once
#include "com/combase.h"
#include "com/moniker.h"
#include "com/persist.h"
#include "com/rot.h"
#include "com/storage.h"
#include "dshow/persiststream.h"
#include "win32/guid.h"
#include "win32/uuid.h"
