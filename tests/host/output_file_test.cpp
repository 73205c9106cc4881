// The host's output file: the same-file check and the temporary file that replaces the target
// only on Commit.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "output_file.h"
#include "support/host_runner.h"
#include "support/temp_folder.h"

namespace {

// Checks SameFileClash against a table of path pairs, then drives OutputFile through its life on
// real files. A table row first sets up any links or folders it needs beside two ready-made files,
// then hands back an output and an input path, and the parameterised test compares the whole
// message. The OutputFile tests share one order: Create, write to WritePath, then Commit or leave
// the scope. Afterwards they read the target and, where leftovers matter, list the folder.
struct ClashCase {
    std::string name;
    // Sets up the folder and answers (output, input) paths.
    std::pair<std::string, std::string> (*make)(const TempFolder& dir);
    bool clash;
};

void PrintTo(const ClashCase& c, std::ostream* os) {
    *os << c.name;
}

class SameFile : public testing::TestWithParam<ClashCase> {};

TEST_P(SameFile, ComparesFilesNotNames) {
    TempFolder dir;
    WriteBytes(dir.file("a.wav"), "input");
    WriteBytes(dir.file("b.wav"), "other");
    // The row's function runs only after both files are written, because a hard link can be made
    // only to a file that exists.
    const auto [output, input] = GetParam().make(dir);
    // An entry with an empty path comes first in the list. It must not match anything, and the
    // audio input after it must still be compared.
    const std::string message =
        SameFileClash({"output", output}, {{"video input", ""}, {"audio input", input}});
    if (GetParam().clash) {
        EXPECT_EQ(message, "the output '" + output + "' is the audio input '" + input +
                               "' (the same file): writing it would destroy what is read");
    } else {
        EXPECT_EQ(message, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Host, SameFile,
    testing::Values(
        ClashCase{"SameName",
                  [](const TempFolder& d) { return std::make_pair(d.file("a.wav"), d.file("a.wav")); }, true},
        ClashCase{"OtherSpelling",
                  [](const TempFolder& d) {
                      EXPECT_EQ(mkdir(d.file("x").c_str(), 0755), 0);
                      // The path goes through x and back out, so it resolves only while the folder
                      // x exists. That is why the folder is made first.
                      return std::make_pair(d.path() + "/./x/../a.wav", d.file("a.wav"));
                  },
                  true},
        ClashCase{"SymbolicLink",
                  [](const TempFolder& d) {
                      EXPECT_EQ(symlink(d.file("a.wav").c_str(), d.file("link.wav").c_str()), 0);
                      return std::make_pair(d.file("link.wav"), d.file("a.wav"));
                  },
                  true},
        ClashCase{"LinkToALink",
                  [](const TempFolder& d) {
                      EXPECT_EQ(symlink("a.wav", d.file("one").c_str()), 0);
                      // Relative link texts are resolved from the folder that holds the link, so
                      // two leads to one and one leads to a.wav. Here the input is the link and
                      // the output the plain name, the reverse of the row before.
                      EXPECT_EQ(symlink("one", d.file("two").c_str()), 0);
                      return std::make_pair(d.file("a.wav"), d.file("two"));
                  },
                  true},
        ClashCase{"HardLink",
                  [](const TempFolder& d) {
                      // A hard link has nothing to follow: both names are equal entries for one
                      // inode. Comparing resolved paths would miss this clash, so the identity of
                      // the file itself must be compared.
                      EXPECT_EQ(link(d.file("a.wav").c_str(), d.file("hard.wav").c_str()), 0);
                      return std::make_pair(d.file("hard.wav"), d.file("a.wav"));
                  },
                  true},
        ClashCase{"AnotherFile",
                  [](const TempFolder& d) { return std::make_pair(d.file("b.wav"), d.file("a.wav")); },
                  false},
        ClashCase{"OutputNotThereYet",
                  [](const TempFolder& d) { return std::make_pair(d.file("new.flv"), d.file("a.wav")); },
                  false},
        ClashCase{"DanglingLink",
                  [](const TempFolder& d) {
                      // The link leads to a name that does not exist, so there is no file the
                      // input could share with it and the answer is no clash.
                      EXPECT_EQ(symlink("gone", d.file("dangling").c_str()), 0);
                      return std::make_pair(d.file("dangling"), d.file("a.wav"));
                  },
                  false}),
    [](const testing::TestParamInfo<ClashCase>& info) { return info.param.name; });

// Picks the names that start with a dot, as the temporary file's name does, so a leftover shows
// up. Expecting an empty list also relies on NamesIn leaving out the entries "." and "..".
std::vector<std::string> Hidden(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& n : NamesIn(folder))
        if (n[0] == '.') names.push_back(n);
    return names;
}

TEST(OutputFile, TheTargetChangesOnlyOnCommit) {
    TempFolder dir;
    const std::string target = dir.file("movie.flv");
    WriteBytes(target, "old");
    // The mode is set explicitly so that the check at the end does not depend on the umask of
    // whoever runs the tests.
    chmod(target.c_str(), 0640);
    std::string error;
    {
        OutputFile out(target);
        ASSERT_TRUE(out.Create(&error)) << error;
        EXPECT_NE(out.WritePath(), target);
        // rfind with position 0 can match only at the start, so this is a prefix test. The
        // temporary file has to lie in the target's own folder, since rename works only within one
        // file system.
        EXPECT_EQ(out.WritePath().rfind(dir.path() + "/.movie-", 0), 0u) << out.WritePath();
        // The last 9 characters are ".part.flv": the target's extension stays at the end of the
        // temporary name.
        EXPECT_EQ(out.WritePath().substr(out.WritePath().size() - 9), ".part.flv");
        WriteBytes(out.WritePath(), "new");
        EXPECT_EQ(ReadWholeFile(target), "old");
        // No commit: the export failed or was abandoned.
    }
    // The scope has ended without a Commit, so the destructor alone must have removed the
    // temporary file and left the target as it was.
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(Hidden(dir.path()), std::vector<std::string>{});
    {
        OutputFile out(target);
        ASSERT_TRUE(out.Create(&error)) << error;
        WriteBytes(out.WritePath(), "new");
        ASSERT_TRUE(out.Commit(&error)) << error;
        out.Discard(); // nothing once committed
    }
    EXPECT_EQ(ReadWholeFile(target), "new");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions. The file now at this path
    // began as a new temporary one, so the old mode must have been carried over to it.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"movie.flv"});
}

TEST(OutputFile, ALinkStaysAndTheFileItLeadsToIsReplaced) {
    TempFolder dir, elsewhere;
    const std::string real = elsewhere.file("real.swf"), link = dir.file("link.swf");
    WriteBytes(real, "old");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    // The target is given by its link. Renaming over that path would turn the link into a plain
    // file and leave real.swf with its old content, so the link has to be resolved before the
    // rename.
    OutputFile out(link);
    std::string error;
    ASSERT_TRUE(out.Create(&error)) << error;
    EXPECT_EQ(out.WritePath().rfind(elsewhere.path() + "/", 0), 0u) << "beside the file, for one file system";
    WriteBytes(out.WritePath(), "new");
    ASSERT_TRUE(out.Commit(&error)) << error;
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadWholeFile(real), "new");
    EXPECT_EQ(NamesIn(elsewhere.path()), std::vector<std::string>{"real.swf"});
}

TEST(OutputFile, TargetsThatCannotBeMadeAreNamed) {
    TempFolder dir;
    ASSERT_EQ(mkdir(dir.file("folder.gif").c_str(), 0755), 0);
    struct Case {
        std::string target, message;
    } cases[] = {
        {dir.file("missing/x.flv"), "cannot create a file in the folder '" + dir.file("missing") +
                                        "' of the output '" + dir.file("missing/x.flv") +
                                        "': No such file or directory"},
        {dir.file("folder.gif"), "the output '" + dir.file("folder.gif") + "' is a folder"},
    };
    // The first target fails because its parent folder is missing, and its message ends with the
    // system's error text. The second exists as a folder, which a file cannot be renamed over, so
    // Create already has to refuse it rather than leave it to Commit.
    for (const Case& c : cases) {
        OutputFile out(c.target);
        std::string error;
        EXPECT_FALSE(out.Create(&error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(OutputFile, ADeviceIsWrittenAsItIs) {
    // Renaming a temporary file over a device would replace the device node with a plain file. So
    // WritePath is the target itself here, and Commit succeeds with nothing to move.
    OutputFile out("/dev/null");
    std::string error;
    ASSERT_TRUE(out.Create(&error)) << error;
    EXPECT_EQ(out.WritePath(), "/dev/null");
    EXPECT_TRUE(out.Commit(&error)) << error;
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(OutputFile, ACommitThatCannotRenameKeepsTheTarget) {
    TempFolder dir;
    const std::string target = dir.file("x.avi");
    WriteBytes(target, "old");
    OutputFile out(target);
    std::string error;
    ASSERT_TRUE(out.Create(&error)) << error;
    // The temporary file vanished (removed by someone else): nothing to put in place.
    ASSERT_EQ(unlink(out.WritePath().c_str()), 0);
    // With its source gone the rename fails, and a failed rename leaves the target untouched.
    // Commit has to report this as false with a message that names the path.
    EXPECT_FALSE(out.Commit(&error));
    EXPECT_NE(error.find(dir.path()), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(target), "old");
}

} // namespace
