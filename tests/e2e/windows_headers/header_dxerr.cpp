// <dxerr.h> alone: the names of HRESULTs.
#include <dxerr.h>

const WCHAR* UsesDxerr(HRESULT hr) {
    return hr == E_FAIL ? DXGetErrorStringW(hr) : DXGetErrorString(hr);
}
