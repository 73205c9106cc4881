// Path splitting with either separator.
#include <gtest/gtest.h>

#include <string>

#include "GenericDShow/CommonUtils/PathUtils.h"

struct PathCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* folder;  // GetPathFolder
    const wchar_t* removed; // RemovePathLastPart
    const wchar_t* last;    // GetPathLastPart
};
class PathSplit : public testing::TestWithParam<PathCase> {};

TEST_P(PathSplit, FolderRemovedAndLastPart) {
    const PathCase& c = GetParam();
    EXPECT_STREQ(Dsh::GetPathFolder(c.path), c.folder);
    EXPECT_STREQ(Dsh::RemovePathLastPart(c.path), c.removed);
    EXPECT_STREQ(Dsh::GetPathLastPart(c.path), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathSplit,
    testing::Values(PathCase{"FileInFolder", L"D:\\work\\clip.avi", L"D:\\work", L"D:\\work", L"clip.avi"},
                    PathCase{"NoSeparator", L"clip.avi", L"", L"clip.avi", L"clip.avi"},
                    PathCase{"TrailingSeparator", L"D:\\work\\out\\", L"D:\\work\\out", L"D:\\work\\out",
                             L"out"},
                    PathCase{"MixedSeparators", L"D:/work\\clip.avi", L"D:/work", L"D:/work", L"clip.avi"},
                    PathCase{"LaterSlash", L"D:\\work/clip.avi", L"D:\\work", L"D:\\work", L"clip.avi"},
                    PathCase{"OnlySeparators", L"\\/\\", L"\\/", L"\\/", L""},
                    PathCase{"LinuxPath", L"/home/u/clip.avi", L"/home/u", L"/home/u", L"clip.avi"},
                    PathCase{"Root", L"/clip.avi", L"", L"", L"clip.avi"},
                    PathCase{"Empty", L"", L"", L"", L""},
                    PathCase{"PercentSigns", L"C:\\50%\\%s.avi", L"C:\\50%", L"C:\\50%", L"%s.avi"}),
    [](const testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });
