// The system's Null Renderer, "Null Renderer" (CLSID_NullRenderer): a renderer that takes any
// media type and discards every sample. It is registered in the legacy filter category with
// MERIT_DO_NOT_USE: found by its name, never inserted by intelligent connect.
#pragma once
#include "com/unknown.h"

// The class creator registered for CLSID_NullRenderer.
HRESULT CreateNullRenderer(LPUNKNOWN outer, REFIID riid, void** ppv);
