/*
 * Checks GUID creation, the file lookup and the program's folder against the real system. The file
 * test builds its own temporary folder with one file and removes both at its end. The folder rule
 * is tested twice: on fixed paths through AppFolderOf, then on the running test program through
 * GetAppFolder, with the expected folder read from /proc/self/exe.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>
#include <string>
#include <unistd.h>

#include "GenericDShow/CommonUtils/AppFolderOf.h"
#include "GenericDShow/CommonUtils/SystemUtils.h"

TEST(CreateGuid, TwoCallsDifferAndBothOutputsAgree) {
    CStringW a, b;
    GUID g;
    Dsh::CreateGuid(&g, &a);
    Dsh::CreateGuid(nullptr, &b);
    EXPECT_NE(a, b);
    ASSERT_EQ(a.GetLength(), 36);
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(a[i], L'-');
        else
            EXPECT_TRUE(std::iswxdigit(wint_t(a[i])) && !std::iswupper(wint_t(a[i])));
    }
    // Index 14 is the first digit of the third group, where a GUID's text holds its version.
    EXPECT_EQ(a[14], L'4'); // version 4
    GUID parsed;
    ASSERT_TRUE(GuidFromString(a, &parsed));
    EXPECT_EQ(parsed, g);
    Dsh::CreateGuid(nullptr, nullptr); // nothing asked for: no harm
}

TEST(FileExists, ExistingMissingFolderAndPattern) {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char dir[] = "/tmp/orvantis-fe-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/clip.mpg";
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("data", f);
    std::fclose(f);

    WIN32_FIND_DATAW data;
    EXPECT_TRUE(Dsh::FileExists(CStringW::FromUtf8(file), &data));
    EXPECT_STREQ(data.cFileName, L"clip.mpg");
    EXPECT_EQ(data.nFileSizeLow, 4u);
    EXPECT_TRUE(Dsh::FileExists(CStringW::FromUtf8(dir), nullptr));
    EXPECT_TRUE(Dsh::FileExists(CStringW::FromUtf8(std::string(dir) + "/*.mpg"), nullptr));

    // Filled with a nonzero byte first, so that the comparison below proves a failed lookup clears
    // the whole structure.
    std::memset(&data, 0xAB, sizeof data);
    EXPECT_FALSE(Dsh::FileExists(CStringW::FromUtf8(std::string(dir) + "/missing.mpg"), &data));
    WIN32_FIND_DATAW zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&data, &zero, sizeof data), 0);
    EXPECT_FALSE(Dsh::FileExists(L"/no/such/folder/x", nullptr));

    // The file goes first, since rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(dir);
}

// The last separator of either kind is replaced by "/", and a path without one gets "/" appended.
TEST(GetAppFolder, CutsAtLastSeparatorOfEitherKind) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"D:\\Tools\\host.exe", L"D:\\Tools/"},
        {L"D:\\Tools/sub/host.exe", L"D:\\Tools/sub/"},
        {L"/usr/bin/orvantis-export", L"/usr/bin/"},
        {L"host", L"host/"},
        {L"", L"/"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Dsh::AppFolderOf(c.path), c.folder) << c.path;
}

TEST(GetAppFolder, IsTheTestProgramsFolder) {
    char path[4096];
    // readlink writes no terminating zero; the byte held back leaves room for the one set below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(n, 0);
    path[n] = 0;
    std::string folder(path);
    folder = folder.substr(0, folder.rfind('/') + 1);
    EXPECT_EQ(Dsh::GetAppFolder().ToUtf8(), folder);
}
