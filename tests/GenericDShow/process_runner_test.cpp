// The process runner: the program's path and command line, its output reaching the callback in
// pieces of at most 256 bytes, the Windows splitting of its parameters (no shell), its exit code
// and every way it fails.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "GenericDShow/CommonUtils/ProcessRunner.h"
#include "support/temp_folder.h"

namespace {

// Runs a helper program through RunProcessWithPipe and checks what comes back: result, exit code
// and the texts given to the callback. The helper obeys words in its parameters, such as write 600
// or exit 3, so a test decides what the process does. RunChild sets up a run and gathers its
// outcome in a ChildRun, with Collect or Throw as the callback. The path and command line builders
// are also tested alone, at the exact lengths where they start to refuse.
const std::string kChild = ORVANTIS_TEST_CHILD;
// Put into the exit code before a run; finding it afterwards shows that a failed run wrote nothing
// there.
const DWORD kUntouched = 0xDEADBEEF;

std::wstring Wide(const std::string& s) {
    return CStringW::FromUtf8(s).str();
}
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}
std::string NameOf(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
    return path.substr(path.rfind('/') + 1);
}

// Every callback call: the text up to its zero byte.
struct Calls {
    // One entry per call keeps the borders between the pieces, which Sizes needs and all() drops.
    std::vector<std::string> texts;
    std::string all() const {
        std::string s;
        for (const auto& t : texts)
            s += t;
        return s;
    }
};
int Collect(const char* text, DWORD_PTR user) {
    // The user value carries the address of a Calls object through the runner. push_back copies
    // the text, so the runner's buffer is not needed after the call.
    reinterpret_cast<Calls*>(user)->texts.push_back(text);
    return 0;
}
int Throw(const char* text, DWORD_PTR user) {
    // Recorded before the throw, so the test can count how often the callback was entered.
    reinterpret_cast<Calls*>(user)->texts.push_back(text);
    throw 7;
}

struct ChildRun {
    BOOL ok;
    DWORD code;
    Calls calls;
};
ChildRun RunChild(const std::wstring& params, const wchar_t* folder = nullptr,
                  const std::wstring& program = {}, Dsh::ProcessOutputCallback callback = Collect) {
    ChildRun r{FALSE, kUntouched, {}};
    // A given program is used as it is. Otherwise the helper is named in full when there is no
    // folder, and by its bare name when there is one, because the runner joins folder and program
    // itself.
    const std::wstring prog = program.empty() ? (folder ? Wide(NameOf(kChild)) : Wide(kChild)) : program;
    r.ok = Dsh::RunProcessWithPipe(prog.c_str(), params.c_str(), folder, &r.code, callback,
                                   reinterpret_cast<DWORD_PTR>(&r.calls), 0);
    return r;
}

std::vector<size_t> Sizes(const Calls& c) {
    std::vector<size_t> sizes;
    for (const auto& t : c.texts)
        sizes.push_back(t.size());
    return sizes;
}

} // namespace

struct ProcessPathCase {
    const char* name;
    const wchar_t* folder;
    const wchar_t* program;
    const wchar_t* path;
};
class ProcessPath : public testing::TestWithParam<ProcessPathCase> {};
TEST_P(ProcessPath, JoinsFolderAndProgram) {
    EXPECT_STREQ(Dsh::ProcessPathOf(GetParam().folder, GetParam().program), GetParam().path);
}
// One separator of either kind at the folder's end gives way to a slash, so a lone backslash
// yields /conv. Backslashes further inside stay, and a null or empty folder leaves the program as
// it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessPath,
    testing::Values(ProcessPathCase{"FolderWithoutSeparator", L"/opt/tools", L"conv", L"/opt/tools/conv"},
                    ProcessPathCase{"FolderWithSlash", L"/opt/tools/", L"conv", L"/opt/tools/conv"},
                    ProcessPathCase{"FolderWithBackslash", L"/opt/tools\\", L"conv", L"/opt/tools/conv"},
                    ProcessPathCase{"BackslashInsideTheFolderStays", L"D:\\tools\\", L"conv.exe",
                                    L"D:\\tools/conv.exe"},
                    ProcessPathCase{"FolderOfOneBackslash", L"\\", L"conv", L"/conv"},
                    ProcessPathCase{"NoFolder", nullptr, L"conv", L"conv"},
                    ProcessPathCase{"EmptyFolder", L"", L"conv", L"conv"},
                    ProcessPathCase{"RelativeProgram", L"/opt", L"bin/conv", L"/opt/bin/conv"}),
    [](const testing::TestParamInfo<ProcessPathCase>& i) { return std::string(i.param.name); });

TEST(ProcessPathLimit, LongerThanItsBufferIsRefused) {
    const std::wstring folder = L"/" + std::wstring(249, L'f');
    EXPECT_EQ(Dsh::ProcessPathOf(folder.c_str(), L"12345678").GetLength(), 259); // 250 + '/' + 8
    // One more character makes 260, and the answer is then empty text, not a path cut short.
    EXPECT_TRUE(Dsh::ProcessPathOf(folder.c_str(), L"123456789").IsEmpty());
}

TEST(ProcessCommandLine, QuotedPathBlankParametersAndItsLimits) {
    EXPECT_STREQ(Dsh::ProcessCommandLineOf(L"/opt/my tools/conv", L"-i \"a b\""),
                 L"\"/opt/my tools/conv\" -i \"a b\"");
    // The blank after the closing quote is written even without parameters, so it always counts
    // towards the limit.
    EXPECT_STREQ(Dsh::ProcessCommandLineOf(L"conv", nullptr), L"\"conv\" ");
    const std::wstring fits(1023 - 7, L'p'); // "conv" in quotes and a blank take 7
    EXPECT_EQ(Dsh::ProcessCommandLineOf(L"conv", fits.c_str()).GetLength(), 1023);
    // At 1024 characters the line is refused as a whole; shortened parameters could make the
    // program do something else.
    EXPECT_TRUE(Dsh::ProcessCommandLineOf(L"conv", (fits + L"p").c_str()).IsEmpty());
    // No quoting can carry a quote inside the path.
    EXPECT_TRUE(Dsh::ProcessCommandLineOf(L"/tmp/a\"b", L"").IsEmpty());
}

struct ProcessOutputCase {
    const char* name;
    int bytes;
    std::vector<size_t> pieces;
};
class ProcessOutput : public testing::TestWithParam<ProcessOutputCase> {};
TEST_P(ProcessOutput, ReachesTheCallbackInPiecesOfAtMost256Bytes) {
    ChildRun r = RunChild(L"write " + std::to_wstring(GetParam().bytes) + L" exit 0");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(Sizes(r.calls), GetParam().pieces);
    EXPECT_EQ(r.calls.all(), std::string(size_t(GetParam().bytes), 'x'));
}
// 600 bytes split into 256 + 256 + 88. Exactly 256 bytes make one piece with no empty call after
// it, and no output means no call.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessOutput,
                         testing::Values(ProcessOutputCase{"Bytes600", 600, {256, 256, 88}},
                                         ProcessOutputCase{"Bytes256", 256, {256}},
                                         ProcessOutputCase{"Bytes100", 100, {100}},
                                         ProcessOutputCase{"Nothing", 0, {}}),
                         [](const testing::TestParamInfo<ProcessOutputCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(RunProcessWithPipe, ExitCodeAndErrorOutputReachTheCaller) {
    ChildRun r = RunChild(L"stderr oops exit 3");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.code, 3u);
    // The error output arrives through the same callback as the normal output.
    EXPECT_EQ(r.calls.all(), "oops");
}

TEST(RunProcessWithPipe, ParametersAreSplitByTheWindowsRulesNeverByAShell) {
    TempFolder dir;
    const std::string marker = dir.file("made-by-a-shell");
    // By the Windows rules a backslash before a quote makes the quote literal, so a\"quote gives
    // a"quote. Two backslashes before a closing quote give one, as in trail\, while the two in
    // back\\slash stay, having no quote after them. The rest would mean something to a shell and
    // must arrive as plain text.
    const std::wstring params = L"args plain \"two words\" a\\\"quote back\\\\slash \"trail\\\\\" $(touch " +
                                Wide(marker) + L") ';' * `id` |";
    ChildRun r = RunChild(params);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.calls.all(), "plain\ntwo words\na\"quote\nback\\\\slash\ntrail\\\n$(touch\n" + marker +
                                 ")\n';'\n*\n`id`\n|\n");
    // The marker would exist if a shell had carried out the touch command.
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST(RunProcessWithPipe, TheFolderIsTheProgramsFolderAndItsCurrentFolder) {
    const std::string folder = FolderOf(kChild);
    for (const std::string& given : {folder, folder + "/", folder + "\\"}) {
        ChildRun r = RunChild(L"cwd", Wide(given).c_str());
        ASSERT_TRUE(r.ok) << given;
        char real[PATH_MAX];
        // The working folder that the child reports has its links resolved, so the expected path
        // is resolved as well.
        ASSERT_NE(realpath(folder.c_str(), real), nullptr);
        EXPECT_EQ(r.calls.all(), real);
    }
}

TEST(RunProcessWithPipe, AProgramThatCannotBeFoundGivesFalseAndTouchesNothing) {
    TempFolder dir;
    struct Case {
        const char* name;
        std::wstring program;
        std::wstring folder;
    } cases[] = {
        {"missing path", Wide(dir.file("no-such-program")), L""},
        {"missing in its folder", L"no-such-program", Wide(dir.path())},
        {"missing folder", Wide(NameOf(kChild)), Wide(dir.file("no-such-folder"))},
        {"bare name nowhere", L"orvantis-no-such-program-anywhere", L""},
        {"not a program", Wide(dir.path()), L""},
    };
    for (const Case& c : cases) {
        // Empty folder text in the table stands for no folder and is passed as null.
        ChildRun r = RunChild(L"write 10", c.folder.empty() ? nullptr : c.folder.c_str(), c.program);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.code, kUntouched) << c.name;
        EXPECT_TRUE(r.calls.texts.empty()) << c.name;
    }
}

TEST(RunProcessWithPipe, PathsAndCommandLinesLongerThanTheBuffersAreRefused) {
    // The folder alone has 301 characters, past the 259 that a joined path may have; the 2000
    // letters below exceed the 1023 of a command line.
    const std::wstring longFolder = L"/" + std::wstring(300, L'd');
    ChildRun tooLongPath = RunChild(L"write 10", longFolder.c_str(), L"orvantis-test-child");
    EXPECT_FALSE(tooLongPath.ok);
    EXPECT_EQ(tooLongPath.code, kUntouched);
    ChildRun tooLongLine = RunChild(L"args " + std::wstring(2000, L'a'));
    EXPECT_FALSE(tooLongLine.ok);
    EXPECT_EQ(tooLongLine.code, kUntouched);
    EXPECT_TRUE(tooLongLine.calls.texts.empty());
}

TEST(RunProcessWithPipe, ACallbackThatThrowsEndsTheRunAtOnce) {
    // The child writes until its reader goes: the run can end only by not waiting for it.
    ChildRun r = RunChild(L"flood", nullptr, {}, Throw);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, kUntouched);
    // One call shows that the program did start. The result and the exit code look just as they do
    // for a program that was never found.
    EXPECT_EQ(r.calls.texts.size(), 1u);
}

TEST(RunProcessWithPipe, WithoutACallbackTheOutputIsReadAndDropped) {
    DWORD code = kUntouched;
    EXPECT_TRUE(
        Dsh::RunProcessWithPipe(Wide(kChild).c_str(), L"write 5000 exit 4", nullptr, &code, nullptr, 0, 0));
    EXPECT_EQ(code, 4u);
}

TEST(RunProcessWithPipe, ABareNameIsLookedForInPathButNeverInTheCurrentFolder) {
    TempFolder dir;
    const std::string copy = dir.file("orvantis-cwd-probe");
    // The link puts the helper into the temporary folder under a name that PATH is not expected to
    // hold.
    ASSERT_EQ(symlink(kChild.c_str(), copy.c_str()), 0);
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The current folder belongs to the whole test process. The three runs are made first and
    // checked after it is restored, so a failed check cannot leave later tests in the temporary
    // folder.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ChildRun bare = RunChild(L"write 1", nullptr, L"orvantis-cwd-probe");
    // A name with a slash is a path and is taken from the current folder, unlike the bare name
    // above.
    ChildRun relative = RunChild(L"write 1", nullptr, L"./orvantis-cwd-probe");
    ChildRun inPath = RunChild(L"", nullptr, L"true");
    ASSERT_EQ(chdir(old), 0);
    EXPECT_FALSE(bare.ok);
    EXPECT_TRUE(relative.ok);
    EXPECT_EQ(relative.calls.all(), "x");
    EXPECT_TRUE(inPath.ok);
    EXPECT_EQ(inPath.code, 0u);
}

TEST(RunProcessWithPipe, ReadsDoNotWaitForADescendantThatStillHoldsThePipe) {
    // The shell ends at once; the sleep it leaves behind keeps the pipe's write end open.
    ChildRun r = RunChild(L"-c \"sleep 3600 & echo $!\"", nullptr, L"/bin/sh");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.code, 0u);
    const pid_t sleeper = pid_t(std::atoi(r.calls.all().c_str()));
    // Text that is no number gives 0, and kill with 0 would signal the test's own process group.
    ASSERT_GT(sleeper, 0);
    // The sleep would otherwise outlive the test by up to an hour.
    kill(sleeper, SIGKILL);
}
