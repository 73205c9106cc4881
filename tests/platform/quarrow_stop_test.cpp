// The burner and a stop of the process (win32/childstop.h): once a stop is asked for, nothing is
// burnt; once it is cleared, the same image burns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mfc/cstring.h"
#include "quarrow/quarrow.h"
#include "support/host_runner.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "win32/childstop.h"

namespace {

struct StopClearer {
    ~StopClearer() { ClearChildProcessStop(); }
};

TEST(BurnerStop, AStoppingProcessBurnsNothing) {
    StopClearer clearer;
    TempFolder folder;
    const std::string iso = folder.file("image.iso"), disc = folder.file("disc");
    const std::string image(16 * 2048, 'i');
    WriteBytes(iso, image);
    ScopedEnv burner("ORVANTIS_BURNER", "stdio:" + disc);
    DWORD info = 0;
    const int device = QueryDevices(&info);
    ASSERT_GE(device, 0);

    RequestChildProcessStop();
    EXPECT_NE(IsoBurnEx(device, CStringW::FromUtf8(iso).c_str()), 0);
    EXPECT_TRUE(!std::filesystem::exists(disc) || std::filesystem::file_size(disc) == 0);

    ClearChildProcessStop();
    EXPECT_EQ(IsoBurnEx(device, CStringW::FromUtf8(iso).c_str()), 0);
    EXPECT_EQ(ReadWholeFile(disc), image);
}

} // namespace
