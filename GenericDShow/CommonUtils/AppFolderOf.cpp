/*
 * Scans the path backwards for its last separator, so "C:\App\x.exe" gives "C:\App/" and a bare
 * "x.exe" gives "x.exe/".
 */
#include "GenericDShow/CommonUtils/AppFolderOf.h"

namespace Dsh {

CStringW AppFolderOf(const CStringW& exePath) {
    int cut = -1;
    for (int i = exePath.GetLength() - 1; i >= 0; --i)
        if (exePath[i] == L'\\' || exePath[i] == L'/') {
            cut = i;
            break;
        }
    CStringW folder = cut >= 0 ? exePath.Left(cut) : exePath;
    folder += L'/';
    return folder;
}

} // namespace Dsh
