// The sample host's WMV profile option, and the reason it gives for a chain the library could not
// build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_log.h"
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

// A profile is a file name of the profile folder: the host refuses any other before it starts.
TEST(HostOptions, AProfileNameOutsideTheProfileFolderIsRefused) {
    for (const char* name : {"../outside.prx", "/etc/passwd", "sub/p.prx", "..\\p.prx", "..", ".", ""}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(ParseHostArgs({"--type", "wmv", "--profile", name, "-o", "a.wmv"}, &error));
        EXPECT_EQ(error, "bad --profile '" + std::string(name) +
                             "' (a file name of the WMV profile folder: no '/' or '\\', not '.' or '..')");
    }
    for (const char* name : {"my..profile.prx", ".hidden.prx", "p q.prx"}) {
        std::string error;
        auto o = ParseHostArgs({"--type", "wmv", "--profile", name, "-o", "a.wmv"}, &error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->profile, name);
    }
}

// The user's part of the library's error entry: neither the failed call's source text nor the
// HRESULT line.
TEST(HostLibraryLog, TheReasonOfAnErrorEntry) {
    const struct {
        const char* entry;
        const char* reason;
    } cases[] = {
        {"In COrvant_WMV::RenderPins: pProfileManager->LoadProfileByData( str.GetBuffer(), & pProfile "
         ")\r\nthe "
         "WMV profile 'p.prx' is empty\r\nHRESULT: 0x80070057: 'E_INVALIDARG'",
         "the WMV profile 'p.prx' is empty"},
        {"the WMV profile 'x.prx' is in neither\r\nHRESULT: 0x8000FFFF: 'E_UNEXPECTED'",
         "the WMV profile 'x.prx' is in neither"},
        {"Could not create video compressor!\r\nNo video compressor is named 'x'\r\nHRESULT: 0x8000FFFF: "
         "'E_UNEXPECTED'",
         "Could not create video compressor! No video compressor is named 'x'"},
        {"In COrvant_AVI::RenderPins: pMux.CoCreateInstance( CLSID_AviDest )\r\nHRESULT: 0x80040154: "
         "'REGDB_E_CLASSNOTREG'",
         ""},
        {"\r\nHRESULT: 0x8000FFFF: 'E_UNEXPECTED'", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReasonOfErrorEntry(c.entry), c.reason) << c.entry;
}

} // namespace
