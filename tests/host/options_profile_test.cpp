// The sample host's WMV profile option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_options.h"

namespace {

TEST(HostOptions, ProfileNamesTheWmvProfileFile) {
    std::string error;
    auto o = ParseHostArgs({"--type", "wmv", "-o", "a.wmv"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(ExportTypeOf(o->type), 4);
    EXPECT_EQ(o->profile, "wmv-any-size.prx");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--profile", "wmv-640x480-2000k.prx"},
          std::vector<std::string>{"--profile=wmv-640x480-2000k.prx"}}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", "a.wmv"});
        o = ParseHostArgs(all, &error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->profile, "wmv-640x480-2000k.prx");
    }
    EXPECT_FALSE(ParseHostArgs({"-o", "a.wmv", "--profile"}, &error));
    EXPECT_NE(UsageText().find("--profile NAME"), std::string::npos);
}
} // namespace
