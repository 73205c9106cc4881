// The string utilities: formatting, the 263-based hash, string resources and GUID texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GenericDShow/CommonUtils/StringUtils.h"
#include "mfc/resources.h"
#include "win32/strtable.h"

// Checks the text helpers in Dsh against fixed inputs and expected outputs. The hash and format
// tables feed parameterized tests, in which a row's name becomes part of the test's name; string
// resources and GUID texts have plain tests. Null input is covered beside ordinary text: a null
// text hashes to 1, a null format gives an empty text, and a null GUID leaves the output as it
// was. The resource test switches the current resource handle and puts it back before it ends.
struct HashExample {
    const char* name;
    const wchar_t* text;
    uint32_t hash;
};
class HashString : public testing::TestWithParam<HashExample> {};
TEST_P(HashString, Examples) {
    EXPECT_EQ(Dsh::HashString(GetParam().text), GetParam().hash);
}
// The hash starts at 1 and takes each unit as hash * 263 + unit. For "abc": 263 + 97 = 360, then
// 360 * 263 + 98 = 94778, then 94778 * 263 + 99 = 24926713. In "abcdef" the "d" already gives
// 6555725619, which no longer fits 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HashString,
    testing::Values(HashExample{"Empty", L"", 1u}, HashExample{"OneLetter", L"a", 360u},
                    HashExample{"Lower", L"abc", 24926713u}, HashExample{"Upper", L"ABC", 22704857u},
                    // past 2^32: the value wraps
                    HashExample{"Wraps", L"abcdef", 0xC01D7AECu},
                    HashExample{"WideCharacter", L"\u65e5", 263u + 0x65e5u},
                    // beyond 16 bits: the UTF-16 pair D83D DE00
                    HashExample{"BeyondSixteenBits", L"\U0001F600", (263u + 0xD83Du) * 263u + 0xDE00u},
                    HashExample{"PairAmongLetters", L"a\U0001F600b",
                                ((360u * 263u + 0xD83Du) * 263u + 0xDE00u) * 263u + 'b'}),
    [](const testing::TestParamInfo<HashExample>& i) { return std::string(i.param.name); });

TEST(HashStringCase, TextsThatDifferOnlyInCaseHashApart) {
    EXPECT_NE(Dsh::HashString(L"Clip.avi"), Dsh::HashString(L"clip.avi"));
    EXPECT_EQ(Dsh::HashString(nullptr), 1u);
}

TEST(HashStringCase, ACharacterBeyondSixteenBitsHashesAsItsUtf16Pair) {
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(Dsh::HashString(L"\U0001F600"), Dsh::HashString(pair));
    // U+F600 is what remains of U+1F600 when only its low 16 bits are kept, so a hash that cut the
    // character short would make these two equal.
    EXPECT_NE(Dsh::HashString(L"\U0001F600"), Dsh::HashString(L"\uF600"));
}

// The conversions read as on Windows, where a wide format's %s is wide text: a host's format
// strings mean here what they mean there.
struct ConversionCase {
    // Becomes part of a gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // A callable, because each row passes arguments of different types to FormatString.
    std::function<CStringW()> fill;
    const wchar_t* text;
};
class FormatStringConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(FormatStringConversion, ReadsAsOnWindows) {
    EXPECT_STREQ(GetParam().fill(), GetParam().text);
}

const ConversionCase kConversions[] = {
    {"PercentSIsWide", [] { return Dsh::FormatString(L"<%s>", L"wide"); }, L"<wide>"},
    {"PercentCIsWide", [] { return Dsh::FormatString(L"<%c>", wchar_t(0x65E5)); }, L"<\u65e5>"},
    {"CapitalSIsNarrow", [] { return Dsh::FormatString(L"<%S>", "narrow"); }, L"<narrow>"},
    {"HsIsNarrow", [] { return Dsh::FormatString(L"<%hs>", "narrow"); }, L"<narrow>"},
    {"CapitalCIsNarrow", [] { return Dsh::FormatString(L"<%C>", 'n'); }, L"<n>"},
    {"LsIsWide", [] { return Dsh::FormatString(L"<%ls>", L"wide"); }, L"<wide>"},
    {"I64dIsSixtyFourBits", [] { return Dsh::FormatString(L"%I64d", 5000000000LL); }, L"5000000000"},
    {"WidthAndPrecisionOfWide", [] { return Dsh::FormatString(L"[%6.3s]", L"clipper"); }, L"[   cli]"},
};
INSTANTIATE_TEST_SUITE_P(Cases, FormatStringConversion, testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatString, FillsTheFormatAndLeavesAPlainTextAsItIs) {
    EXPECT_STREQ(Dsh::FormatString(L"no placeholders here"), L"no placeholders here");
    EXPECT_STREQ(Dsh::FormatString(L"%i frames of %ls", 25, L"clip"), L"25 frames of clip");
    // The percent signs come from the argument, not the format, so they must not be read as
    // placeholders.
    EXPECT_STREQ(Dsh::FormatString(L"%ls", L"50% %s"), L"50% %s");
    EXPECT_STREQ(Dsh::FormatString(L"%08X", 0x80004005u), L"80004005");
    EXPECT_STREQ(Dsh::FormatString(nullptr), L"");
    const std::wstring big(5000, L'b');
    // 5000 letters and the two brackets: a long result is not cut.
    EXPECT_EQ(Dsh::FormatString(L"<%ls>", big.c_str()).GetLength(), 5002);
}

TEST(LoadResString, TheLibraryCarriesNoStringsAndAModuleThatDoesIsRead) {
    EXPECT_STREQ(Dsh::LoadResString(1), L"");
    EXPECT_STREQ(Dsh::LoadResString(0xFFFF), L"");
    // Only the address matters: it serves as a module handle that no other module shares.
    static char hostModule;
    HINSTANCE library = AfxGetResourceHandle();
    AddModuleString(&hostModule, 101, L"Export finished: 100%");
    AfxSetResourceHandle(&hostModule);
    EXPECT_STREQ(Dsh::LoadResString(101), L"Export finished: 100%");
    EXPECT_STREQ(Dsh::LoadResString(102), L"");
    AfxSetResourceHandle(library);
    // The string is still registered for hostModule here, so the empty result shows that the
    // lookup follows the current handle.
    EXPECT_STREQ(Dsh::LoadResString(101), L"");
    ClearModuleStrings(&hostModule);
}

TEST(GuidToString, TheTextOfTheGuidOrNothingWithoutOne) {
    const GUID g = {0x9EA2E567, 0x5BF3, 0x4B8E, {0xB4, 0x8F, 0x35, 0x65, 0x2E, 0xC9, 0xD4, 0x3B}};
    // A marker text, to show that the null call below doesn't even clear the output.
    CStringW text = L"before";
    Dsh::GuidToString(nullptr, text);
    EXPECT_STREQ(text, L"before");
    Dsh::GuidToString(&g, text);
    EXPECT_STREQ(text, L"9ea2e567-5bf3-4b8e-b48f-35652ec9d43b");
    Dsh::GuidToString(&GUID_NULL, text);
    EXPECT_STREQ(text, L"00000000-0000-0000-0000-000000000000");
}
