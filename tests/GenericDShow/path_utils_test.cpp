// Path splitting with either separator.
#include <gtest/gtest.h>

#include <string>

#include "GenericDShow/CommonUtils/PathUtils.h"

// Runs three path functions over one table, where a row holds a path and the text expected from
// each function. Either separator may end the folder, and the later of the two decides, as
// LaterSlash and MixedSeparators show.
struct SplitPathCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* folder;  // GetPathFolder
    // Differs from the folder where the path has no separator: clip.avi has an empty folder, but
    // stays clip.avi here.
    const wchar_t* removed; // RemovePathLastPart
    const wchar_t* last;    // GetPathLastPart
};
class PathSplit : public testing::TestWithParam<SplitPathCase> {};

TEST_P(PathSplit, FolderRemovedAndLastPart) {
    const SplitPathCase& c = GetParam();
    EXPECT_STREQ(Dsh::GetPathFolder(c.path), c.folder);
    EXPECT_STREQ(Dsh::RemovePathLastPart(c.path), c.removed);
    EXPECT_STREQ(Dsh::GetPathLastPart(c.path), c.last);
}

// The row's name becomes part of the test's name, so it must be unique within the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathSplit,
    testing::Values(
        SplitPathCase{"FileInFolder", L"D:\\work\\clip.avi", L"D:\\work", L"D:\\work", L"clip.avi"},
        SplitPathCase{"NoSeparator", L"clip.avi", L"", L"clip.avi", L"clip.avi"},
        SplitPathCase{"TrailingSeparator", L"D:\\work\\out\\", L"D:\\work\\out", L"D:\\work\\out", L"out"},
        SplitPathCase{"MixedSeparators", L"D:/work\\clip.avi", L"D:/work", L"D:/work", L"clip.avi"},
        SplitPathCase{"LaterSlash", L"D:\\work/clip.avi", L"D:\\work", L"D:\\work", L"clip.avi"},
        SplitPathCase{"OnlySeparators", L"\\/\\", L"\\/", L"\\/", L""},
        SplitPathCase{"LinuxPath", L"/home/u/clip.avi", L"/home/u", L"/home/u", L"clip.avi"},
        SplitPathCase{"Root", L"/clip.avi", L"", L"", L"clip.avi"},
        SplitPathCase{"Empty", L"", L"", L"", L""},
        SplitPathCase{"PercentSigns", L"C:\\50%\\%s.avi", L"C:\\50%", L"C:\\50%", L"%s.avi"}),
    [](const testing::TestParamInfo<SplitPathCase>& i) { return std::string(i.param.name); });
