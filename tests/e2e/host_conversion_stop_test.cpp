// A stop signal while the sample host's MPEG or DVD job runs one of its programs: stand-ins for
// ffmpeg, dvdauthor and genisoimage that hang, with or without heeding SIGTERM. The program is
// stopped, the job converts and burns nothing further, the host exits with 128 + the signal,
// leaves the previous output (or disc image) and no temporary file, and no program of the job
// outlives it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/host_runner.h"
#include "support/process_alive.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

enum class Stand { Hangs, IgnoresStop };
enum class Send { Host, HostTwice, Group };

struct ConversionStopCase {
    const char* name;
    const char* type;    // mpeg or dvd
    const char* program; // the stand-in: ffmpeg, or dvdauthor after the real ffmpeg
    Stand stand;
    int sig;
    Send send;
};

void PrintTo(const ConversionStopCase& c, std::ostream* os) {
    *os << c.name;
}

class ConversionStop : public testing::TestWithParam<ConversionStopCase> {};

TEST_P(ConversionStop, StopsTheProgramAndTheJob) {
    const ConversionStopCase& c = GetParam();
    TempFolder bin, dir, tmp;
    const std::string pidFile = bin.file("pid");
    // It says its pid once it runs, then hangs as the program it became.
    WriteScript(bin.file(c.program),
                std::string(c.stand == Stand::IgnoresStop ? "trap '' TERM INT HUP\n" : "") + "echo $$ > '" +
                    pidFile + ".new'\n/bin/mv '" + pidFile + ".new' '" + pidFile +
                    "'\nexec /bin/sleep 1000\n");
    // The job's other programs are the real ones.
    for (const std::string real : {"ffmpeg", "dvdauthor", "genisoimage"})
        if (real != c.program) std::filesystem::create_symlink("/usr/bin/" + real, bin.file(real));
    const bool dvd = std::string(c.type) == "dvd";
    const std::string out = dir.file(dvd ? "disc.iso" : "out.mpg");
    WriteBytes(out, "the previous export");
    ProgramOptions options;
    options.ownProcessGroup = true;
    RunningProgram host({"env", "-u", "ORVANTIS_BURNER", "PATH=" + bin.path(), "TMPDIR=" + tmp.path(),
                         HostPath(), "--type", c.type, dvd ? "--burn-to" : "-o", out, "--size", "96x64",
                         "--duration", "1"},
                        options);
    ASSERT_TRUE(host.Started());
    // Until the stand-in runs (or the host has ended without it).
    for (int waited = 0; !std::filesystem::exists(pidFile) && waited < 2400; ++waited)
        if (!host.WaitForError([](const std::string&) { return false; }, 50) && !host.Started()) break;
    ASSERT_TRUE(std::filesystem::exists(pidFile)) << host.Error();
    const pid_t program = pid_t(std::stol(ReadWholeFile(pidFile)));
    ASSERT_TRUE(ProcessRuns(program));

    if (c.send == Send::Group)
        host.SignalGroup(c.sig);
    else
        host.Signal(c.sig);
    // A second signal, once the first has been taken, ends the host at once.
    if (c.send == Send::HostTwice) {
        ASSERT_TRUE(host.WaitForError([](const std::string& err) {
            return err.find("orvantis-export: stopping") != std::string::npos;
        })) << host.Error();
        host.Signal(c.sig);
    }
    EXPECT_EQ(host.Wait(), 128 + c.sig) << host.Error();
    EXPECT_TRUE(ProcessEnds(program)) << c.program << " outlived the host";
    if (c.send != Send::HostTwice) {
        EXPECT_NE(host.Error().find(dvd ? "stopped during the DVD job; the disc was not burnt\n"
                                        : "stopped during the MPEG conversion; nothing was converted\n"),
                  std::string::npos)
            << host.Error();
    }
    EXPECT_EQ(host.Error().find("failed with"), std::string::npos) << host.Error();
    // The previous output (or disc image) as it was, and nothing in the temporary folder.
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{dvd ? "disc.iso" : "out.mpg"});
    EXPECT_EQ(ReadWholeFile(out), "the previous export");
    EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Host, ConversionStop,
    testing::Values(
        ConversionStopCase{"ffmpeg_hangs_sigint", "mpeg", "ffmpeg", Stand::Hangs, SIGINT, Send::Host},
        ConversionStopCase{"ffmpeg_ignores_sigterm", "mpeg", "ffmpeg", Stand::IgnoresStop, SIGTERM,
                           Send::Host},
        ConversionStopCase{"ffmpeg_hangs_sighup", "mpeg", "ffmpeg", Stand::Hangs, SIGHUP, Send::Host},
        ConversionStopCase{"ffmpeg_ctrl_c_to_the_group", "mpeg", "ffmpeg", Stand::Hangs, SIGINT, Send::Group},
        ConversionStopCase{"ffmpeg_ignores_two_sigints", "mpeg", "ffmpeg", Stand::IgnoresStop, SIGINT,
                           Send::HostTwice},
        ConversionStopCase{"dvd_ffmpeg_hangs_sigterm", "dvd", "ffmpeg", Stand::Hangs, SIGTERM, Send::Host},
        ConversionStopCase{"dvdauthor_hangs_sigterm", "dvd", "dvdauthor", Stand::Hangs, SIGTERM, Send::Host},
        ConversionStopCase{"dvdauthor_ignores_ctrl_c_to_the_group", "dvd", "dvdauthor", Stand::IgnoresStop,
                           SIGINT, Send::Group},
        ConversionStopCase{"genisoimage_hangs_sighup", "dvd", "genisoimage", Stand::Hangs, SIGHUP,
                           Send::Host},
        ConversionStopCase{"genisoimage_ignores_two_sigterms", "dvd", "genisoimage", Stand::IgnoresStop,
                           SIGTERM, Send::HostTwice}),
    [](const testing::TestParamInfo<ConversionStopCase>& info) { return std::string(info.param.name); });

} // namespace
