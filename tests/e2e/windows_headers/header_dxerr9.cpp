// <dxerr9.h> alone: the names of HRESULTs.
#include <dxerr9.h>

const WCHAR* UsesDxerr9(HRESULT hr) {
    return hr == E_FAIL ? DXGetErrorString9W(hr) : DXGetErrorString9(hr);
}
