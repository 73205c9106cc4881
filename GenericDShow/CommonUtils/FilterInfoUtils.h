// Filter information: property pages, the module file of an in-process class, and the release
// of media-type records. None of them logs or throws.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "dshow/dshow.h"

namespace Dsh {

// true when the object offers ISpecifyPropertyPages.
DSHOWUTIL_API bool HasPropertyPages(IUnknown* pUnk);

// Shows the filter's property pages in the system property frame (owner hwndOwner, caption the
// filter's name), which is modal: the call returns when the frame has closed (at once here, where
// the frame only reports itself). E_NOINTERFACE without a filter; the failure of
// ISpecifyPropertyPages, of the filter information or of GetPages; else S_OK, whatever the frame
// answered.
DSHOWUTIL_API HRESULT ShowPropertyPages(IBaseFilter* pFilter, HWND hwndOwner);

// Writes the module file of an in-process class into pszPath, which holds MAX_PATH characters:
// the default value of HKEY_LOCAL_MACHINE\Software\Classes\CLSID\{class}\InprocServer32, or
// "<Unknown>" when the value is missing, is not text (REG_SZ or REG_EXPAND_SZ, taken as it is) or
// does not fit in MAX_PATH characters. The text is left as it was when the key is not there.
DSHOWUTIL_API void GetClsidModulePath(REFCLSID clsid, LPWSTR pszPath);

// Frees the record's format block (only when its size is not 0; size and pointer become 0) and
// releases and clears its pUnk; the record itself stays.
DSHOWUTIL_API void ReleaseMediaType(AM_MEDIA_TYPE& mt);
// ReleaseMediaType, then frees a record allocated with CoTaskMemAlloc. NULL does nothing.
DSHOWUTIL_API void DestroyMediaType(AM_MEDIA_TYPE* pmt);

} // namespace Dsh
