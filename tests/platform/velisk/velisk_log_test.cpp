// Where the log stand-in writes an entry, with and without a host's own log attached.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/capture_log.h"
#include "velisk/velisk.h"

namespace {
// Runs one log through a table of settings and checks which entries reach stderr and which reach
// an attached host log. Each case sets or unsets the variable before the log is created, writes a
// narrow and a wide entry at the same level, then restores the variable before comparing.
struct RouteCase {
    const char* name;
    const char* setting; // $ORVANTIS_LOG, or nullptr for unset
    bool attach;
    int level;
    bool onStderr;
};

class VeliskRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(VeliskRoute, EntryGoesWhereTheSettingSays) {
    const RouteCase& c = GetParam();
    const char* previous = std::getenv("ORVANTIS_LOG");
    // Copied because setenv and unsetenv may invalidate the pointer that getenv returned.
    std::string saved = previous ? previous : "";
    if (c.setting)
        setenv("ORVANTIS_LOG", c.setting, 1);
    else
        unsetenv("ORVANTIS_LOG");
    HRESULT hr = E_FAIL;
    ILog* log = Velisk_Create("Orvantis", 0, 0, 0, &hr);
    ASSERT_EQ(hr, S_OK);
    CaptureLog host;
    if (c.attach) log->AttachExternalLog(&host);

    ::testing::internal::CaptureStderr();
    log->Write(c.level, "narrow entry", "file", 1);
    log->WriteW(c.level, L"wide entry", "file", 2);
    // Ends the capture, so it has to come after both writes.
    std::string err = ::testing::internal::GetCapturedStderr();
    log->Release();
    if (previous)
        setenv("ORVANTIS_LOG", saved.c_str(), 1);
    else
        unsetenv("ORVANTIS_LOG");

    EXPECT_EQ(err.find("narrow entry") != std::string::npos, c.onStderr) << err;
    EXPECT_EQ(err.find("wide entry") != std::string::npos, c.onStderr) << err;
    // An attached host gets both entries, whatever the level or setting.
    EXPECT_EQ(host.entries().size(), c.attach ? 2u : 0u);
}

// With the variable unset, level 2 reaches stderr only when no host is attached, and level 0 is
// dropped; a dash sends both levels to stderr as well as to the host.
const RouteCase kRoutes[] = {
    {"UnsetErrorWithoutHostLogGoesToStderr", nullptr, false, 2, true},
    {"UnsetTraceWithoutHostLogIsDropped", nullptr, false, 0, false},
    {"UnsetErrorWithHostLogGoesOnlyToTheHost", nullptr, true, 2, false},
    {"DashErrorWithHostLogGoesToBoth", "-", true, 2, true},
    {"DashTraceWithHostLogGoesToBoth", "-", true, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, VeliskRoute, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
