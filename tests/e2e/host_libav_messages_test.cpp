// libav's own messages during an export (the WMV encoder's warnings) go to the process log, as
// traces, and reach standard error only when the log is written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/host_runner.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/wmv_folders.h"

namespace {

// libav names the object that writes a message first: "[wmv2 @ 0x55d0...] warning, ...".
const std::string kLibavLine = "[wmv2 @ 0x";

enum class LogSetting { None, HostLog, ProcessLogFile, ProcessLogOnStderr };

struct MessagesCase {
    const char* name;
    LogSetting setting;
    bool onStderr; // as an entry of the process log
};
void PrintTo(const MessagesCase& c, std::ostream* os) {
    *os << c.name;
}

class HostLibavMessages : public testing::TestWithParam<MessagesCase> {};

// The shipped profile at its default size and length makes libavcodec's wmv2 encoder warn that it
// clips a coefficient.
TEST_P(HostLibavMessages, GoToTheLogAndNotToStandardError) {
    const MessagesCase& c = GetParam();
    ScopedWmvFolders folders;
    ScopedEnv common("ORVANTIS_COMMON_APPDATA", ShippedCommonData());
    TempFolder dir;
    const std::string log = dir.file("export.log");
    std::optional<std::string> processLog;
    if (c.setting == LogSetting::ProcessLogFile) processLog = log;
    if (c.setting == LogSetting::ProcessLogOnStderr) processLog = "-";
    ScopedEnv setting("ORVANTIS_LOG", processLog);
    std::vector<std::string> args = {"--type", "wmv", "-o", dir.file("x.wmv"), "--duration", "10"};
    if (c.setting == LogSetting::HostLog) args.insert(args.end(), {"--log", log});

    const ProgramResult r = RunHost(args);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    if (c.onStderr) {
        EXPECT_NE(r.err.find("Orvantis 0 " + kLibavLine), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("\n" + kLibavLine), std::string::npos) << "only as a log entry: " << r.err;
        EXPECT_NE(r.err.rfind(kLibavLine, 0), 0u) << r.err;
    } else {
        EXPECT_EQ(r.err.find(kLibavLine), std::string::npos) << r.err;
    }
    if (c.setting == LogSetting::HostLog || c.setting == LogSetting::ProcessLogFile) {
        const std::string text = ReadWholeFile(log);
        EXPECT_NE(text.find("0 " + kLibavLine), std::string::npos) << "a trace: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HostLibavMessages,
    testing::Values(MessagesCase{"NoLog", LogSetting::None, false},
                    MessagesCase{"HostLog", LogSetting::HostLog, false},
                    MessagesCase{"ProcessLogFile", LogSetting::ProcessLogFile, false},
                    MessagesCase{"ProcessLogOnStderr", LogSetting::ProcessLogOnStderr, true}),
    [](const testing::TestParamInfo<MessagesCase>& info) { return std::string(info.param.name); });

} // namespace
