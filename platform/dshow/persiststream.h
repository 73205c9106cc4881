// IPersistStream: an object that saves its state into a stream and loads it back. The filter
// graph manager offers it for the graph (graphpersist.h describes its stream), and a filter
// offers it for settings of its own that a saved graph keeps (the File Writer its file name).
#pragma once
#include "com/persist.h"
#include "com/storage.h"

DEFINE_GUID(IID_IPersistStream, 0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IPersistStream : IPersist {
    ORVANTIS_IID(IID_IPersistStream)
    // S_OK when the object changed since it was last saved with fClearDirty, else S_FALSE.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* pStm) = 0;
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;
};
