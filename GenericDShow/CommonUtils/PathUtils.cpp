#include "GenericDShow/CommonUtils/PathUtils.h"

namespace Dsh {

namespace {
bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Index of the last separator among the first n characters, or -1.
int lastSeparator(const CStringW& path, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (isSeparator(path[i])) return i;
    return -1;
}
} // namespace

CStringW GetPathFolder(const CStringW& path) {
    int cut = lastSeparator(path, path.GetLength());
    return cut < 0 ? CStringW() : path.Left(cut);
}

CStringW RemovePathLastPart(const CStringW& path) {
    int cut = lastSeparator(path, path.GetLength());
    return cut < 0 ? path : path.Left(cut);
}

CStringW GetPathLastPart(const CStringW& path) {
    int end = path.GetLength();
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    int cut = lastSeparator(path, end);
    return path.Mid(cut + 1, end - cut - 1);
}

} // namespace Dsh
