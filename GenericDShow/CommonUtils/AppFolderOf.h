// The folder that GetAppFolder gives, for a given executable path. The library's own: hosts call
// GetAppFolder, so this header is not installed.
#pragma once
#include "mfc/cstring.h"

namespace Dsh {

// The path cut at its last '\' or '/', with a trailing '/'; the whole path and '/' when it holds
// no separator.
CStringW AppFolderOf(const CStringW& exePath);

} // namespace Dsh
