// Splitting paths. Both '\' and '/' count as separators.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "mfc/cstring.h"

namespace Dsh {

// The text before the last separator; empty when there is none.
DSHOWUTIL_API CStringW GetPathFolder(const CStringW& path);
// The text before the last separator; the whole path when there is none.
DSHOWUTIL_API CStringW RemovePathLastPart(const CStringW& path);
// The last component, separators at the end ignored; empty for a path of separators only.
DSHOWUTIL_API CStringW GetPathLastPart(const CStringW& path);

} // namespace Dsh
