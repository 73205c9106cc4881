// The ISO image builder and the disc burner: a DVD-Video image that xorriso reads, its files in
// DVD-Video order, failures that leave nothing behind, and a stdio: pseudo-drive whose file is
// the image byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "quarrow/quarrow.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"
#include "zembrik/dvd_author.h"
#include "zembrik/dvd_video_order.h"
#include "zembrik/zembrik.h"

namespace {

CStringW W(const std::string& s) {
    return CStringW::FromUtf8(s);
}

// A short DVD MPEG made by ffmpeg from its test pattern and a tone.
void MakeDvdMpeg(const std::string& path, const char* target) {
    ProgramResult r = RunProgram(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi",
         "-i", "sine=frequency=1000:sample_rate=48000", "-t", "1", "-target", target, "file:" + path});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
}

TEST(DvdVideoOrder, ManagerThenEachTitleSetWithItsBackupLast) {
    const std::vector<std::string> inOrder = {"VIDEO_TS.IFO", "VIDEO_TS.VOB", "VIDEO_TS.BUP", "VTS_01_0.IFO",
                                              "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_01_9.VOB",
                                              "VTS_01_0.BUP", "VTS_02_0.IFO", "VTS_02_1.VOB", "VTS_02_0.BUP",
                                              "VTS_99_0.BUP"};
    for (size_t i = 1; i < inOrder.size(); ++i)
        EXPECT_GT(DvdVideoSortWeight(inOrder[i - 1]), DvdVideoSortWeight(inOrder[i])) << inOrder[i];
    EXPECT_GT(DvdVideoSortWeight("VTS_99_0.BUP"), 0);
    for (const char* other :
         {"README.TXT", "VTS_00_0.IFO", "VTS_01_1.IFO", "VTS_AB_0.IFO", "video_ts.ifo", ""})
        EXPECT_EQ(DvdVideoSortWeight(other), 0) << other;
}

TEST(DvdAuthor, TvSystemOfATitleSetIfo) {
    TempFolder dir;
    auto ifo = [&](const char* magic, unsigned char attributes) {
        std::string bytes(0x400, '\0');
        bytes.replace(0, 12, magic);
        bytes[0x200] = char(attributes);
        std::ofstream(dir.file("x.ifo"), std::ios::binary) << bytes;
        return TvSystemOfTitleSetIfo(dir.file("x.ifo"));
    };
    EXPECT_EQ(ifo("DVDVIDEO-VTS", 0x53), "PAL");
    EXPECT_EQ(ifo("DVDVIDEO-VTS", 0x43), "NTSC");
    EXPECT_EQ(ifo("DVDVIDEO-VTS", 0x63), "");
    EXPECT_EQ(ifo("DVDVIDEO-VMG", 0x53), "");
    EXPECT_EQ(TvSystemOfTitleSetIfo(dir.file("missing.ifo")), "");
}

class IsoBuilder : public testing::TestWithParam<const char*> {
  protected:
    TempFolder m_dir;
    ScopedTmpDir m_tmp;
};

TEST_P(IsoBuilder, AuthorsAVideoTsFolderInAnIsoImage) {
    const std::string mpeg = m_dir.file("-a clip.mpg"), iso = m_dir.file("image.iso");
    MakeDvdMpeg(mpeg, GetParam());
    ASSERT_NE(IsoBuild(W(mpeg), L"/nowhere/", W(iso), 0), 0);
    // The work folder is gone; the MPEG is still there.
    EXPECT_TRUE(m_tmp.Names().empty());
    EXPECT_TRUE(std::filesystem::exists(mpeg));

    ProgramResult list = RunProgram({"xorriso", "-indev", iso, "-find", "/VIDEO_TS", "-exec", "report_lba"});
    ASSERT_EQ(list.exitStatus, 0) << list.err;
    // Each file's first block, in the order of its name in DVD-Video order.
    std::vector<std::pair<std::string, long>> blocks;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t quote = line.find("'/VIDEO_TS/");
        if (line.rfind("File data lba:", 0) != 0 || quote == std::string::npos) continue;
        const std::string name = line.substr(quote + 11, line.rfind('\'') - quote - 11);
        // "File data lba: <extent> , <start lba> , <blocks> , <size> , '<path>'"
        const size_t comma = line.find(',');
        blocks.emplace_back(name, std::stol(line.substr(comma + 1)));
    }
    std::vector<std::string> names;
    for (const auto& b : blocks)
        names.push_back(b.first);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO",
                                               "VTS_01_1.VOB"}));
    std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) {
        return DvdVideoSortWeight(a.first) > DvdVideoSortWeight(b.first);
    });
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LT(blocks[i - 1].second, blocks[i].second) << blocks[i].first;
}

INSTANTIATE_TEST_SUITE_P(TvSystems, IsoBuilder, testing::Values("pal-dvd", "ntsc-dvd"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('-'));
                         });

TEST(IsoBuilderFailure, LeavesNoImageAndNoWorkFolder) {
    TempFolder dir, bin;
    ScopedTmpDir tmp;
    const std::string iso = dir.file("image.iso");
    // No MPEG.
    EXPECT_EQ(IsoBuild(W(dir.file("missing.mpg")), L"/nowhere/", W(iso), 0), 0);
    // Not an MPEG: dvdauthor refuses it.
    std::ofstream(dir.file("junk.mpg")) << "not an mpeg";
    EXPECT_EQ(IsoBuild(W(dir.file("junk.mpg")), L"/nowhere/", W(iso), 0), 0);
    // No dvdauthor anywhere in the search.
    {
        ScopedEnv path("PATH", bin.path());
        EXPECT_EQ(IsoBuild(W(dir.file("junk.mpg")), W(bin.path() + "/"), W(iso), 0), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(iso));
    EXPECT_TRUE(tmp.Names().empty());
    EXPECT_EQ(IsoBuild(nullptr, nullptr, nullptr, 0), 0);
}

TEST(IsoBuilderFailure, AnExistingImageIsLeftAlone) {
    TempFolder dir;
    const std::string mpeg = dir.file("clip.mpg"), iso = dir.file("image.iso");
    MakeDvdMpeg(mpeg, "pal-dvd");
    std::ofstream(iso) << "keep me";
    EXPECT_EQ(IsoBuild(W(mpeg), L"/nowhere/", W(iso), 0), 0);
    EXPECT_EQ(ReadWholeFile(iso), "keep me");
}

TEST(IsoBuilder, DvdauthorIsLookedForInTheHostsFolderFirst) {
    TempFolder dir, bin;
    WriteScript(bin.file("dvdauthor"), ": > '" + bin.file("ran") + "'; exit 1\n");
    const std::string mpeg = dir.file("clip.mpg");
    MakeDvdMpeg(mpeg, "pal-dvd");
    EXPECT_EQ(IsoBuild(W(mpeg), W(bin.path() + "/"), W(dir.file("image.iso")), 0), 0);
    EXPECT_TRUE(std::filesystem::exists(bin.file("ran")));
}

TEST(Burner, NoDeviceWithoutADriveOrWithABadPseudoDrive) {
    if (std::filesystem::exists("/dev/sr0")) GTEST_SKIP() << "this machine has an optical drive";
    for (std::optional<std::string> burner :
         {std::optional<std::string>(), std::optional<std::string>("stdio:"),
          std::optional<std::string>("/dev/sr0"),
          std::optional<std::string>("stdio:/no/such/folder/disc.iso")}) {
        ScopedEnv env("ORVANTIS_BURNER", burner);
        DWORD info = 0x1234;
        EXPECT_LT(QueryDevices(&info), 0) << burner.value_or("(unset)");
        EXPECT_NE(IsoBurnEx(0, L"/no/image.iso"), 0);
    }
}

TEST(Burner, StdioPseudoDriveHoldsTheImageByteForByte) {
    TempFolder dir;
    const std::string mpeg = dir.file("clip.mpg"), iso = dir.file("image.iso"),
                      disc = dir.file("disc file.iso");
    MakeDvdMpeg(mpeg, "pal-dvd");
    ASSERT_NE(IsoBuild(W(mpeg), L"/nowhere/", W(iso), 0), 0);
    ScopedEnv env("ORVANTIS_BURNER", "stdio:" + disc);
    DWORD info = 0;
    const int device = QueryDevices(&info);
    ASSERT_GE(device, 0);
    EXPECT_EQ(info, 0xffffu);
    EXPECT_EQ(IsoBurnEx(device, W(iso)), 0);
    EXPECT_EQ(ReadFileBytes(disc), ReadFileBytes(iso));
    // A disc that held a longer image before holds exactly the new one.
    {
        std::ofstream grow(disc, std::ios::binary | std::ios::app);
        grow << std::string(1 << 20, 'x');
    }
    EXPECT_GE(QueryDevices(&info), 0);
    EXPECT_EQ(IsoBurnEx(device, W(iso)), 0);
    EXPECT_EQ(ReadFileBytes(disc), ReadFileBytes(iso));
    // No image, another device number, a device that cannot take the data.
    EXPECT_NE(IsoBurnEx(device, W(dir.file("missing.iso"))), 0);
    EXPECT_NE(IsoBurnEx(1, W(iso)), 0);
    ScopedEnv full("ORVANTIS_BURNER", std::string("stdio:/dev/full"));
    EXPECT_NE(IsoBurnEx(0, W(iso)), 0);
}

} // namespace
