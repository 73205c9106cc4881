// Child processes from argument vectors: the words arrive unchanged, the search never looks in
// the current folder, and the child's standard descriptors are what the caller gives.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "win32/process.h"

namespace {

// Runs the words through a script that prints each argument on a line of its own.
std::string EchoedArguments(const std::vector<std::string>& words) {
    // Holds both the script and its output, so the output is read before the folder goes out of
    // scope.
    TempFolder bin;
    // The quoted "$@" passes each argument on as one word, and the brackets make blanks at the
    // ends and empty words visible.
    WriteScript(bin.file("echo-args"), "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    const std::string out = bin.file("out");
    // Close-on-exec keeps the child from inheriting this descriptor under its own number; it gets
    // the file as its standard output through the options. The caller still owns fd and closes it.
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildProcessOptions options;
    options.stdoutFd = fd;
    // This folder is searched before PATH, so the bare name echo-args finds the script.
    options.firstFolder = bin.path();
    std::vector<std::string> argv = {"echo-args"};
    argv.insert(argv.end(), words.begin(), words.end());
    const int code = RunChildProcess(argv, options);
    close(fd);
    // Not an ASSERT, which returns without a value and cannot be used in a function that returns a
    // string.
    EXPECT_EQ(code, 0);
    return ReadWholeFile(out);
}

struct WordsCase {
    const char* name;
    std::vector<std::string> words;
};

class ChildArguments : public testing::TestWithParam<WordsCase> {};

TEST_P(ChildArguments, ReachTheProgramUnchanged) {
    std::string expected;
    // An empty word gives a line with "[]", so passing it on differs from dropping it.
    for (const std::string& w : GetParam().words)
        expected += "[" + w + "]\n";
    EXPECT_EQ(EchoedArguments(GetParam().words), expected);
}

// A shell reading these words would run $(touch x) and `id`, split at the semicolon and the bar,
// and expand the star; they come through as text because they travel as a vector. The words with
// leading dashes must not be taken as options on the way.
INSTANTIATE_TEST_SUITE_P(
    Words, ChildArguments,
    testing::Values(WordsCase{"plain", {"-y", "-i", "in.avi"}},
                    WordsCase{"blanks", {"a file with blanks.avi", " leading and trailing "}},
                    WordsCase{"quotes", {"say \"hi\"", "it's", "\\\"escaped\\\""}},
                    WordsCase{"shell_words", {"$(touch x)", "`id`", "a;b", "a|b", "*"}},
                    WordsCase{"leading_dash", {"-rf", "--", "-"}},
                    WordsCase{"colon_and_utf8", {"file:c:\\clip.avi", "\xC3\xA9t\xC3\xA9.mpg"}},
                    WordsCase{"empty", {""}}),
    [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });

TEST(ChildProcess, ExitCodeAndSignalReachTheCaller) {
    TempFolder bin;
    WriteScript(bin.file("exits"), "exit 7\n");
    WriteScript(bin.file("killed"), "kill -TERM $$\n");
    ChildProcessOptions options;
    options.firstFolder = bin.path();
    EXPECT_EQ(RunChildProcess({"exits"}, options), 7);
    // An end by signal is given as 128 plus the signal number, as shells do, so SIGTERM, which is
    // 15, gives 143.
    EXPECT_EQ(RunChildProcess({"killed"}, options), 128 + 15);
}

TEST(ChildProcess, StandardDescriptorsAreNullUnlessGivenAndEnvironmentChangesApply) {
    TempFolder bin;
    // With null as standard input, read meets the end of the file at once and the "read:" line is
    // not printed. The "out" line would appear in the error file if the two outputs were joined.
    WriteScript(bin.file("probe"), "read line && echo \"read:$line\" >&2\n"
                                   "echo \"out\"\n"
                                   "echo \"err:$ORVANTIS_PROBE:$HOME\" >&2\n");
    const std::string err = bin.file("err");
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildProcessOptions options;
    options.stderrFd = fd;
    options.firstFolder = bin.path();
    // This variable comes through the options and HOME from the host's own environment; seeing
    // both shows that the list adds to the environment and does not replace it.
    options.environment = {"ORVANTIS_PROBE=set"};
    ScopedEnv home("HOME", std::string("/home-of-test"));
    EXPECT_EQ(RunChildProcess({"probe"}, options), 0);
    close(fd);
    // Nothing to read on standard input, standard output went nowhere, the environment is the
    // host's with the change.
    EXPECT_EQ(ReadWholeFile(err), "err:set:/home-of-test\n");
}

TEST(ProgramSearch, FirstFolderThenAbsolutePathFoldersButNeverTheCurrentFolder) {
    TempFolder first, second, here;
    WriteScript(second.file("tool"), "exit 0\n");
    WriteScript(here.file("tool"), "exit 0\n");
    WriteScript(here.file("only-here"), "exit 0\n");
    { std::ofstream(first.file("not-executable")) << "data"; }
    // Makes the folder with its own tool and only-here the current one, so a search that looked
    // there would find them.
    ScopedCurrentFolder cwd(here.path());
    // Empty, "." and relative entries all mean the current folder: they are skipped.
    ScopedEnv path("PATH", ":.:relative:" + second.path() + "/");
    // The first folder has no tool yet, so the search goes on to PATH. The slash at the end of the
    // PATH entry is not doubled in the result.
    EXPECT_EQ(FindProgramInSearchPath("tool", first.path()), second.path() + "/tool");
    // Added after the first lookup, so the same call now has to prefer the first folder over PATH.
    WriteScript(first.file("tool"), "exit 0\n");
    EXPECT_EQ(FindProgramInSearchPath("tool", first.path()), first.path() + "/tool");
    EXPECT_EQ(FindProgramInSearchPath("only-here", first.path()), "");
    // The file is in the first folder but is not executable, so it does not count as found.
    EXPECT_EQ(FindProgramInSearchPath("not-executable", first.path()), "");
    EXPECT_EQ(FindProgramInSearchPath("", first.path()), "");
    // A name with a folder in it is taken as it is.
    EXPECT_EQ(FindProgramInSearchPath("./only-here", first.path()), "./only-here");

    ChildProcess child;
    // Cleared so that ENOENT below can only come from the failed start.
    errno = 0;
    EXPECT_FALSE(child.Start({"only-here"}, {}));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(child.Started());
    // Waiting for a child that did not start returns -1 at once and does not block.
    EXPECT_EQ(child.Wait(), -1);
}

TEST(ProgramSearch, HostExecutableFolderComesFirst) {
    // The test program's own folder holds no ffmpeg; PATH without it finds nothing.
    TempFolder empty;
    ScopedEnv path("PATH", empty.path());
    EXPECT_EQ(FindProgramInSearchPath("ffmpeg"), "");
    // A program that cannot be started gives -1, which no exit code from 0 to 255 and no 128 plus
    // signal can equal.
    EXPECT_EQ(RunChildProcess({"ffmpeg", "-version"}), -1);
}

struct LinesCase {
    const char* name;
    std::string text;
    size_t count;
    std::vector<std::string> lines;
};
class LastLinesOf : public testing::TestWithParam<LinesCase> {};
TEST_P(LastLinesOf, ErrorOutput) {
    EXPECT_EQ(LastLines(GetParam().text, GetParam().count), GetParam().lines);
}
// A carriage return ends a line just as a newline does, so each ffmpeg progress update counts as a
// line: of "frame= 1", "frame= 2" and the error, a count of 2 keeps the last two. Lines of nothing
// but blanks are dropped and do not use up the count, and blanks at the end of a line are cut, so
// "y  " gives "y". The order stays oldest first, and a count above the number of lines gives them
// all.
INSTANTIATE_TEST_SUITE_P(
    Texts, LastLinesOf,
    testing::Values(LinesCase{"empty", "", 3, {}}, LinesCase{"one_unterminated", "only", 3, {"only"}},
                    LinesCase{"fewer_than_asked", "a\nb\n", 5, {"a", "b"}},
                    LinesCase{"last_of_many", "1\n2\n3\n4\n", 2, {"3", "4"}},
                    LinesCase{"progress_with_returns",
                              "frame= 1\rframe= 2\rin.avi: No such file\n",
                              2,
                              {"frame= 2", "in.avi: No such file"}},
                    LinesCase{"blank_lines_skipped", "x\n\n  \r\n\ny  \n\n", 5, {"x", "y"}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

} // namespace
