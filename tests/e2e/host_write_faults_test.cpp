// The sample host when its writes fail or its output name is unusual: a full disk, a file size
// limit, a standard error nobody reads, names with spaces, quotes, a leading "-", long or not
// UTF-8. A failure is reported as one (never "wrote"), leaves the previous output and no
// temporary file; a name that can be written is written as given.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/ffprobe.h"
#include "support/host_runner.h"
#include "support/run_program.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"

namespace {

const std::string kPrevious = "the previous export, which a failed one must leave alone";
const std::vector<std::string> kTypes = {"flv", "swf", "gif", "avi", "mpeg"};

std::string TypeName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

class WriteFault : public testing::TestWithParam<std::string> {};

// Past the file size limit the writes fail with EFBIG (the host does not die of SIGXFSZ).
TEST_P(WriteFault, AFileSizeLimitFailsTheExport) {
    const std::string& type = GetParam();
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string out = dir.file("out." + type);
    WriteBytes(out, kPrevious);
    ProgramOptions limits;
    limits.fileSizeLimit = 30000;
    const ProgramResult r = RunProgram({HostPath(), "--type", type, "-o", out, "--duration", "4"}, limits);
    EXPECT_EQ(r.exitStatus, 1) << "a failure, not a death by a signal: " << r.err;
    EXPECT_NE(r.err.find("ERROR_FILE_TOO_LARGE"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
    EXPECT_EQ(ReadWholeFile(out), kPrevious);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out." + type});
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

TEST_P(WriteFault, AFullDiskFailsTheExport) {
    const std::string& type = GetParam();
    ScopedTmpDir tmp;
    const ProgramResult r = RunHost({"--type", type, "-o", "/dev/full", "--duration", "1"});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    // The MPEG file is ffmpeg's to write: its own words for the cause reach the log.
    EXPECT_NE(r.err.find(type == "mpeg" ? "No space left on device" : "ERROR_DISK_FULL"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

// A standard error whose reader has gone: the status line and the messages are lost, the
// export is not.
TEST_P(WriteFault, AClosedStandardErrorLosesOnlyTheMessages) {
    const std::string& type = GetParam();
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string out = dir.file("out." + type);
    ProgramOptions limits;
    limits.standardErrorClosed = true;
    const ProgramResult r = RunProgram(
        {HostPath(), "--type", type, "-o", out, "--duration", "2", "--size", "96x64", "--progress"}, limits);
    EXPECT_EQ(r.exitStatus, 0);
    auto probe =
        Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", out});
    EXPECT_EQ(probe["nb_read_frames"], "50");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out." + type});
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});

    // A failure with nobody to read it is still a failure.
    const ProgramResult failed = RunProgram(
        {HostPath(), "--type", type, "-o", dir.file("missing/out." + type), "--duration", "1"}, limits);
    EXPECT_EQ(failed.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Host, WriteFault, testing::ValuesIn(kTypes), TypeName);

// --- Output names ---------------------------------------------------------------------------

struct NameCase {
    std::string what, name; // name inside the test's folder
    std::string type;
    std::string message; // empty: written under that name
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what << " " << c.type;
}

class OutputName : public testing::TestWithParam<NameCase> {};

TEST_P(OutputName, IsWrittenAsGivenOrRefusedByName) {
    const NameCase& c = GetParam();
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string out = dir.path() + "/" + c.name;
    const ProgramResult r = RunHost({"--type", c.type, "-o", out, "--duration", "0.4", "--size", "64x48"});
    if (c.message.empty()) {
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{c.name});
        auto probe =
            Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", out});
        EXPECT_EQ(probe["nb_read_frames"], "10");
    } else {
        EXPECT_EQ(r.exitStatus, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{}) << "nothing is left";
    }
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

std::vector<NameCase> NameCases() {
    std::vector<NameCase> cases;
    for (const char* type : {"flv", "gif", "avi"}) {
        const std::string ext = std::string(".") + type;
        cases.push_back({"Spaces", "a b  c" + ext, type, ""});
        cases.push_back({"Quotes", "it's \"quoted\"" + ext, type, ""});
        cases.push_back({"LeadingDash", "-out" + ext, type, ""});
        cases.push_back({"LeadingDashes", "--type" + ext, type, ""});
        cases.push_back({"NoExtension", "out", type, ""});
        cases.push_back({"Unicode", "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93" + ext, type, ""});
        // The GIF writer holds a path of 259 characters, less than this folder and the name.
        const std::string tooLongForGif = "is too long for a GIF export";
        const bool gif = std::string(type) == "gif";
        cases.push_back(
            {"LongestName", std::string(255 - ext.size(), 'n') + ext, type, gif ? tooLongForGif : ""});
        cases.push_back({"NotUtf8", "bad\xFF\xFE" + ext, type, "is not UTF-8 text"});
        cases.push_back({"Latin1", "caf\xE9" + ext, type, "is not UTF-8 text"});
        cases.push_back(
            {"NameTooLong", std::string(300, 'n') + ext, type, gif ? tooLongForGif : "File name too long"});
        cases.push_back({"MissingFolder", "missing/out" + ext, type, "No such file or directory"});
        cases.push_back({"FolderAsOutput", ".", type, "is a folder"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Host, OutputName, testing::ValuesIn(NameCases()),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return info.param.what + "_" + info.param.type;
                         });

TEST(OutputName, AGifPathTooLongForTheWriterIsRefused) {
    TempFolder dir;
    ScopedTmpDir tmp;
    // Deep enough that the GIF writer's 259 characters do not hold the temporary file.
    std::string deep = dir.path();
    while (deep.size() < 240) {
        deep += "/folder";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ProgramResult r = RunHost({"--type", "gif", "-o", deep + "/out.gif", "--duration", "0.4"});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_NE(
        r.err.find("is too long for a GIF export: the GIF writer takes paths of at most 259 characters"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(NamesIn(deep), std::vector<std::string>{});
    // The same folder takes an FLV.
    r = RunHost({"--type", "flv", "-o", deep + "/out.flv", "--duration", "0.4"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
}

TEST(OutputName, AReadOnlyFolderIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop the superuser";
    TempFolder dir;
    const std::string locked = dir.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const ProgramResult r = RunHost({"-o", locked + "/out.flv", "--duration", "0.4"});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    chmod(locked.c_str(), 0700);
}

} // namespace

namespace {

// A log that cannot be written is refused at once: a FIFO that nobody reads would block the host
// before its first frame, where a signal could not end it.
TEST(LogFile, AFolderOrAFifoNobodyReadsIsRefusedWithoutWaiting) {
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string fifo = dir.file("log.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string log, message;
    } cases[] = {
        {fifo, "cannot open log file '" + fifo + "': it is a FIFO that nobody reads"},
        {dir.path(), "cannot open log file '" + dir.path() + "': Is a directory"},
        {dir.file("missing/log.txt"), "cannot open log file '" + dir.file("missing/log.txt") + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const ProgramResult r = RunHost({"-o", dir.file("out.flv"), "--duration", "0.4", "--log", c.log});
        EXPECT_EQ(r.exitStatus, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"log.fifo"});
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

} // namespace

namespace {

// A FIFO as the output: with nobody reading it the export is refused at once (the writer's open
// would wait for ever); with a reader an FLV streams into it whole.
TEST(OutputFifo, IsRefusedWithoutAReaderAndStreamedIntoWithOne) {
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string fifo = dir.file("out.flv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ProgramResult r = RunHost({"-o", fifo, "--duration", "0.4", "--size", "64x48"});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_NE(r.err.find("the output '" + fifo + "' is a FIFO that nobody reads"), std::string::npos)
        << r.err;

    // cat, started first, copies what comes through the FIFO into a file.
    const std::string copy = dir.file("copy.flv");
    RunningProgram reader({"sh", "-c", "exec cat \"$0\" > \"$1\"", fifo, copy});
    ASSERT_TRUE(reader.Started());
    // Until cat has the FIFO open the host finds no reader: it tries again, for up to a minute,
    // since a loaded machine may take a while to start cat.
    for (int attempt = 0; attempt < 3000; ++attempt) {
        r = RunHost({"-o", fifo, "--duration", "0.4", "--size", "64x48"});
        if (r.err.find("nobody reads") == std::string::npos) break;
        usleep(20000);
    }
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(reader.Wait(), 0);
    auto probe =
        Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", copy});
    EXPECT_EQ(probe["nb_read_frames"], "10");
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

} // namespace
