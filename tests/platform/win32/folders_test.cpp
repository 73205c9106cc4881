// File search and folder removal with symbolic links, the way Windows reports reparse points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "mfc/cstring.h"
#include "support/temp_folder.h"
#include "win32/folders.h"

namespace fs = std::filesystem;

// Checks that file search, attributes and folder removal treat a symbolic link as a thing of its
// own and not as its target. One test fills a folder with a file, a hidden file, a subfolder and
// three kinds of link, and lists it with FindFirstFileW, FindNextFileW and FindClose. The other
// removes a link to a folder, then tries folders that are full, new or no folder at all.
TEST(FileSearch, EveryNameForStarDotStarWithLinksReportedAsLinks) {
    TempFolder dir;
    const fs::path root = dir.path();
    fs::create_directory(root / "sub");
    std::ofstream((root / "file.txt").string()) << "x";
    std::ofstream((root / ".hidden").string()) << "y";
    fs::create_directory_symlink(root / "sub", root / "dirlink");
    fs::create_symlink(root / "file.txt", root / "filelink");
    fs::create_symlink(root / "missing", root / "dangling");

    // Keyed by name, so the comparison does not depend on the order in which the search returns
    // entries.
    std::map<std::wstring, DWORD> found;
    WIN32_FIND_DATAW data;
    // The pattern also has to match names without a dot, such as sub.
    HANDLE h = FindFirstFileW(CStringW::FromUtf8(dir.path() + "/*.*"), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already filled in the first entry, so it is stored before FindNextFileW
    // overwrites it.
    do
        found[data.cFileName] = data.dwFileAttributes;
    while (FindNextFileW(h, &data));
    FindClose(h);
    // A link to a folder carries the folder bit as well; a link to a file or to nothing has the
    // reparse bit alone.
    const std::map<std::wstring, DWORD> expected{
        {L".", FILE_ATTRIBUTE_DIRECTORY},
        {L"..", FILE_ATTRIBUTE_DIRECTORY},
        {L".hidden", FILE_ATTRIBUTE_NORMAL},
        {L"file.txt", FILE_ATTRIBUTE_NORMAL},
        {L"sub", FILE_ATTRIBUTE_DIRECTORY},
        {L"dirlink", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
        {L"filelink", FILE_ATTRIBUTE_REPARSE_POINT},
        {L"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(GetFileAttributesW(CStringW::FromUtf8((root / "dirlink").string())),
              DWORD(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
    // Unlike the dangling link, which has attributes of its own, a name that is not there gives
    // the invalid value.
    EXPECT_EQ(GetFileAttributesW(CStringW::FromUtf8((root / "nothing").string())), INVALID_FILE_ATTRIBUTES);
}

TEST(RemoveDirectoryW, AnEmptyFolderOrALinkToOneNeverWhatItPointsTo) {
    TempFolder dir;
    const fs::path root = dir.path();
    fs::create_directory(root / "target");
    // Keeps the target from being empty, so a removal that followed the link would fail or lose
    // this file.
    std::ofstream((root / "target" / "kept").string()) << "k";
    fs::create_directory_symlink(root / "target", root / "link");
    EXPECT_TRUE(RemoveDirectoryW(CStringW::FromUtf8((root / "link").string())));
    EXPECT_TRUE(fs::exists(root / "target" / "kept"));
    EXPECT_FALSE(RemoveDirectoryW(CStringW::FromUtf8((root / "target").string())));          // not empty
    EXPECT_FALSE(RemoveDirectoryW(CStringW::FromUtf8((root / "target" / "kept").string()))); // a file
    EXPECT_TRUE(CreateDirectoryW(CStringW::FromUtf8((root / "made").string()), nullptr));
    // The second create of the same folder has to fail, and its error is read at once, before
    // another call can replace it.
    EXPECT_FALSE(CreateDirectoryW(CStringW::FromUtf8((root / "made").string()), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(RemoveDirectoryW(CStringW::FromUtf8((root / "made").string())));
}
