// The system's "File Writer" (CLSID_FileWriter): a renderer whose one input takes a byte stream
// (MEDIATYPE_Stream) and appends every sample to the file given through IFileSinkFilter (which a
// saved graph keeps through its IPersistStream). The file is created, or emptied, when streaming
// starts and closed when it stops.
#pragma once
#include "com/unknown.h"

// The class creator registered for CLSID_FileWriter.
HRESULT CreateFileWriter(LPUNKNOWN outer, REFIID riid, void** ppv);
