// The sample host's WMV profile option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {
std::optional<HostOptions> ParseArgs(std::vector<std::string> args, std::string* error) {
    args.insert(args.begin(), "orvantis-export");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return ParseOptions(int(argv.size()), argv.data(), error);
}

TEST(HostOptions, ProfileNamesTheWmvProfileFile) {
    std::string error;
    auto o = ParseArgs({"--type", "wmv", "-o", "a.wmv"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(ExportTypeOf(o->type), 4);
    EXPECT_EQ(o->profile, "wmv-any-size.prx");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--profile", "wmv-640x480-2000k.prx"},
          std::vector<std::string>{"--profile=wmv-640x480-2000k.prx"}}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", "a.wmv"});
        o = ParseArgs(all, &error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->profile, "wmv-640x480-2000k.prx");
    }
    EXPECT_FALSE(ParseArgs({"-o", "a.wmv", "--profile"}, &error));
    EXPECT_NE(UsageText().find("--profile NAME"), std::string::npos);
}
} // namespace
