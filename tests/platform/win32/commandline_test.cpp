// CommandLineToArgvW: the Windows rules for quotes, backslashes and blanks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "win32/commandline.h"
#include "win32/files.h"

namespace {
// Checks the splitting of a command line into words and the joining of words into a line. Split is
// the way into CommandLineToArgvW for both tables: it copies the words out, checks the end mark
// and frees the array. The first table gives the words expected of a line. The second builds a
// line with CommandLineOf, compares its exact text, and splits it again, so that the two functions
// have to agree on quoting.
std::vector<std::wstring> Split(const wchar_t* line) {
    int n = -1;
    LPWSTR* argv = CommandLineToArgvW(line, &n);
    std::vector<std::wstring> args;
    // A null array becomes an empty list, so a failed split shows up as a mismatch with the
    // expected words.
    if (!argv) return args;
    for (int i = 0; i < n; ++i)
        args.push_back(argv[i]);
    // The array has one entry more than the count says, a null that ends it like the argv of main.
    EXPECT_EQ(argv[n], nullptr);
    // The words are copies by now; argv and its strings must not be used after this.
    LocalFree(argv);
    return args;
}
} // namespace

struct ArgvCase {
    const char* name;
    const wchar_t* line;
    std::vector<std::wstring> args;
};
class CommandLineSplit : public testing::TestWithParam<ArgvCase> {};
TEST_P(CommandLineSplit, GivesTheArguments) {
    EXPECT_EQ(Split(GetParam().line), GetParam().args);
}

// The program word has rules of its own: backslashes do not escape in it, and if it opens with a
// quote it ends at the next one. In later words backslashes matter just before a quote: two and a
// quote give one backslash and a working quote, three give one backslash and a literal quote. A
// doubled quote inside quotes gives a literal quote and closes the quoting, so in "a""b" c the
// last quote opens again and the blank stays in the word: a"b c.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    testing::Values(
        ArgvCase{"QuotedProgramWithBlanks",
                 L"\"C:\\Program Files\\conv.exe\" -i a",
                 {L"C:\\Program Files\\conv.exe", L"-i", L"a"}},
        ArgvCase{"ProgramTakesBackslashesAsTheyAre", L"C:\\tools\\x\\\" a", {L"C:\\tools\\x\\\"", L"a"}},
        ArgvCase{"QuotedProgramEndsAtItsQuote", L"\"prog\"x y", {L"prog", L"x", L"y"}},
        ArgvCase{"BlanksAndTabs", L"p  a\tb \t c  ", {L"p", L"a", L"b", L"c"}},
        ArgvCase{"QuotedBlanks", L"p \"a b\" c", {L"p", L"a b", L"c"}},
        ArgvCase{"QuotesInsideAnArgument", L"p a\"b c\"d", {L"p", L"ab cd"}},
        ArgvCase{"BackslashesBeforeOtherCharacters", L"p a\\\\b\\c\\", {L"p", L"a\\\\b\\c\\"}},
        ArgvCase{"EscapedQuote", L"p a\\\"b", {L"p", L"a\"b"}},
        ArgvCase{"TwoBackslashesAndAQuote", L"p \"a\\\\\" b", {L"p", L"a\\", L"b"}},
        ArgvCase{"ThreeBackslashesAndAQuote", L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        ArgvCase{
            "TrailingBackslashInQuotesEscapesTheQuote", L"p \"c:\\temp\\\" next", {L"p", L"c:\\temp\" next"}},
        ArgvCase{"EmptyQuotedArgument", L"p \"\" x", {L"p", L"", L"x"}},
        ArgvCase{"DoubledQuoteInsideQuotes", L"p \"a\"\"b\" c", {L"p", L"a\"b c"}},
        ArgvCase{"TripledQuotes", L"p \"\"\"a\"\"\"", {L"p", L"\"a\""}},
        ArgvCase{"ShellCharactersAreText",
                 L"p $(rm -rf x) ; | `id` *",
                 {L"p", L"$(rm", L"-rf", L"x)", L";", L"|", L"`id`", L"*"}},
        ArgvCase{"LeadingBlankGivesAnEmptyProgram", L" p a", {L"", L"p", L"a"}},
        ArgvCase{"UnclosedQuoteRunsToTheEnd", L"p \"a b", {L"p", L"a b"}}),
    [](const testing::TestParamInfo<ArgvCase>& i) { return std::string(i.param.name); });

TEST(CommandLineToArgvW, AnEmptyLineIsTheExecutablesPathAndACountIsNeeded) {
    WCHAR exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // An empty line gives one word, not none, unlike the line with a leading blank in the table,
    // whose program word is empty.
    EXPECT_EQ(Split(L""), std::vector<std::wstring>{exe});
    EXPECT_EQ(CommandLineToArgvW(L"p a", nullptr), nullptr);
    // Null is what LocalFree returns on success, so freeing null counts as success.
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

namespace {

// The line field is the exact text CommandLineOf must give, quoting included.
struct WordsCase {
    const char* name;
    std::vector<std::string> words;
    const char* line;
};

class CommandLineOfWords : public testing::TestWithParam<WordsCase> {};

// The line is the one the words read as, and splits back into them.
TEST_P(CommandLineOfWords, SplitsBackIntoTheWords) {
    const WordsCase& c = GetParam();
    const std::string line = CommandLineOf(c.words);
    // The round trip alone would also accept needless quotes; this comparison does not.
    EXPECT_EQ(line, c.line);
    std::vector<std::wstring> expected;
    // Split returns wide words, so the UTF-8 words are converted before the comparison.
    for (const std::string& w : c.words)
        expected.push_back(CStringW::FromUtf8(w).c_str());
    EXPECT_EQ(Split(CStringW::FromUtf8(line).c_str()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineOfWords,
    testing::Values(
        WordsCase{"plain", {"ffmpeg", "-y", "-i", "file:in.avi"}, "ffmpeg -y -i file:in.avi"},
        WordsCase{"blanks_and_tabs", {"p", "a b", "c\td"}, "p \"a b\" \"c\td\""},
        WordsCase{"program_with_a_blank", {"/opt/my tools/ffmpeg", "-y"}, "\"/opt/my tools/ffmpeg\" -y"},
        WordsCase{"quotes", {"p", "say \"hi\"", "\""}, "p \"say \\\"hi\\\"\" \"\\\"\""},
        WordsCase{
            "backslashes_before_a_quote", {"p", "a\\\"b", "c\\\\\"d"}, "p \"a\\\\\\\"b\" \"c\\\\\\\\\\\"d\""},
        WordsCase{"trailing_backslash_in_quotes", {"p", "c:\\my temp\\"}, "p \"c:\\my temp\\\\\""},
        WordsCase{"backslashes_alone", {"p", "c:\\temp\\"}, "p c:\\temp\\"},
        WordsCase{"empty_word", {"p", "", "x"}, "p \"\" x"},
        WordsCase{"utf8", {"p", "\xC3\xA9t\xC3\xA9 1.mpg"}, "p \"\xC3\xA9t\xC3\xA9 1.mpg\""}),
    [](const testing::TestParamInfo<WordsCase>& i) { return std::string(i.param.name); });

} // namespace
