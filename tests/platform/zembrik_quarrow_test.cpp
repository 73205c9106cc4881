// The ISO image builder and the disc burner: a UDF bridge image in DVD-Video layout, judged by
// udfinfo, xorriso and libdvdread; failures that leave nothing behind and log their reason; and a
// stdio: pseudo-drive whose file is the image byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "quarrow/quarrow.h"
#include "support/capture_log.h"
#include "support/dvd_disc.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"
#include "zembrik/dvd_author.h"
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

// Where the ISO 9660 side of an image puts each file of a folder: first sector and sectors.
struct IsoExtent {
    long sector = -1;
    long sectors = 0;
    long bytes = 0;
};
std::map<std::string, IsoExtent> IsoExtentsIn(const std::string& image, const std::string& folder) {
    ProgramResult list = RunProgram(
        {"xorriso", "-indev", image, "-find", folder.empty() ? "/" : folder, "-exec", "report_lba"});
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    std::map<std::string, IsoExtent> extents;
    std::istringstream lines(list.out);
    const std::string prefix = "'" + folder + "/";
    for (std::string line; std::getline(lines, line);) {
        // "File data lba: <extent> , <start lba> , <blocks> , <size> , '<path>'"
        const size_t quote = line.find(prefix);
        if (line.rfind("File data lba:", 0) != 0 || quote == std::string::npos) continue;
        const std::string name = line.substr(quote + prefix.size(), line.rfind('\'') - quote - prefix.size());
        std::istringstream fields(line.substr(line.find(':') + 1));
        long extent = 0;
        char comma = 0;
        IsoExtent e;
        fields >> extent >> comma >> e.sector >> comma >> e.sectors >> comma >> e.bytes;
        extents[name] = e;
    }
    return extents;
}

class IsoBuilder : public testing::TestWithParam<const char*> {
  protected:
    TempFolder m_dir;
    ScopedTmpDir m_tmp;
};

// What DVD players need of the image: UDF 1.02 beside ISO 9660, both naming the same data of
// each file, VIDEO_TS first on the disc, its files at the sectors the IFO files declare (players
// seek there), each title set's files one after another, and AUDIO_TS present.
TEST_P(IsoBuilder, WritesAUdfBridgeImageInDvdVideoLayout) {
    const std::string mpeg = m_dir.file("-a clip.mpg"), iso = m_dir.file("image.iso");
    MakeDvdMpeg(mpeg, GetParam());
    ASSERT_NE(IsoBuild(W(mpeg), L"/nowhere/", W(iso), 0), 0);
    // The work folder is gone; the MPEG is still there.
    EXPECT_TRUE(m_tmp.Names().empty());
    EXPECT_TRUE(std::filesystem::exists(mpeg));

    ProgramResult udf = RunProgram({"udfinfo", iso});
    ASSERT_EQ(udf.exitStatus, 0) << udf.err;
    EXPECT_NE(udf.out.find("\nudfrev=1.02\n"), std::string::npos) << udf.out;
    EXPECT_NE(udf.out.find("\nvid=DVD_VIDEO\n"), std::string::npos) << udf.out;

    ProgramResult root = RunProgram({"xorriso", "-indev", iso, "-ls", "/"});
    EXPECT_NE(root.out.find("'AUDIO_TS'"), std::string::npos) << root.out;
    EXPECT_NE(root.out.find("'VIDEO_TS'"), std::string::npos) << root.out;

    const std::vector<std::string> names = {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB",
                                            "VTS_01_0.BUP"};
    const std::map<std::string, IsoExtent> iso9660 = IsoExtentsIn(iso, "/VIDEO_TS");
    ASSERT_EQ(iso9660.size(), names.size());
    std::map<std::string, IsoExtent> files;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(iso9660.count(name), 1u);
        const std::optional<UdfExtent> found = FindUdfFile(iso, "/VIDEO_TS/" + name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(long(found->sector), iso9660.at(name).sector);
        EXPECT_EQ(long(found->bytes), iso9660.at(name).bytes);
        files[name] = iso9660.at(name);
    }
    auto last = [&](const char* name) { return files[name].sector + files[name].sectors - 1; };

    std::string error;
    const long manager = files["VIDEO_TS.IFO"].sector;
    for (const auto& [name, e] : IsoExtentsIn(iso, "")) // every file of the image
        EXPECT_GE(e.sector, manager) << name;
    const std::optional<DvdDeclaredLayout> declared = ReadDvdDeclaredLayout(iso, uint32_t(manager), &error);
    ASSERT_TRUE(declared.has_value()) << error;
    EXPECT_EQ(last("VIDEO_TS.BUP"), long(declared->managerLast));
    EXPECT_EQ(files["VTS_01_0.IFO"].sector, long(declared->titleSetFirst));
    EXPECT_EQ(files["VTS_01_1.VOB"].sector, long(declared->titleVobsFirst));
    EXPECT_EQ(last("VTS_01_0.BUP"), long(declared->titleSetLast));
    EXPECT_EQ(files["VTS_01_1.VOB"].sector, last("VTS_01_0.IFO") + 1);
    EXPECT_EQ(files["VTS_01_0.BUP"].sector, last("VTS_01_1.VOB") + 1);
}

INSTANTIATE_TEST_SUITE_P(TvSystems, IsoBuilder, testing::Values("pal-dvd", "ntsc-dvd"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('-'));
                         });

// A failed build: the tools the search finds, the input, and the reason the log must give.
struct FailureCase {
    const char* name;
    const char* dvdauthor;   // a script's body, "REAL" for the real one, NULL for none
    const char* genisoimage; // likewise
    bool mpeg;               // a real DVD MPEG; else a file that is none
    const wchar_t* reason;
};

class IsoBuilderFailure : public testing::TestWithParam<FailureCase> {
  protected:
    TempFolder m_dir, m_bin;
    ScopedTmpDir m_tmp;

    void Install(const char* tool, const char* body) {
        if (!body) return;
        if (std::string(body) == "REAL")
            std::filesystem::create_symlink("/usr/bin/" + std::string(tool), m_bin.file(tool));
        else
            WriteScript(m_bin.file(tool), body);
    }
};

TEST_P(IsoBuilderFailure, LeavesNoImageAndNoWorkFolderAndLogsWhy) {
    const FailureCase& c = GetParam();
    const std::string mpeg = m_dir.file("clip.mpg"), iso = m_dir.file("image.iso");
    if (c.mpeg)
        MakeDvdMpeg(mpeg, "pal-dvd");
    else
        std::ofstream(mpeg) << "not an mpeg";
    Install("dvdauthor", c.dvdauthor);
    Install("genisoimage", c.genisoimage);
    ScopedPlatformLog log;
    {
        ScopedEnv path("PATH", m_bin.path());
        EXPECT_EQ(IsoBuild(W(mpeg), W(m_bin.path() + "/"), W(iso), 0), 0);
    }
    EXPECT_TRUE(log.Has(c.reason)) << "no log entry holds " << CStringW(c.reason).ToUtf8();
    EXPECT_FALSE(std::filesystem::exists(iso));
    EXPECT_TRUE(m_tmp.Names().empty());
    EXPECT_TRUE(std::filesystem::exists(mpeg));
}

// genisoimage's stand-ins write a part of an image to their standard output before they end.
INSTANTIATE_TEST_SUITE_P(
    Causes, IsoBuilderFailure,
    testing::Values(
        FailureCase{"no_dvdauthor", nullptr, "REAL", true, L"Zembrik: dvdauthor is not installed"},
        FailureCase{"not_an_mpeg", "REAL", "REAL", false, L"Zembrik: dvdauthor failed (exit code 1)"},
        FailureCase{"no_genisoimage", "REAL", nullptr, true, L"Zembrik: genisoimage is not installed"},
        FailureCase{"genisoimage_fails", "REAL",
                    "/usr/bin/head -c 40960 /dev/zero; echo 'no space left' >&2; exit 3", true,
                    L"Zembrik: genisoimage failed (exit code 3): no space left"},
        FailureCase{"genisoimage_writes_a_part", "REAL", "/usr/bin/head -c 1000 /dev/zero", true,
                    L"Zembrik: genisoimage wrote no whole image"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(IsoBuilderRefusal, MissingPathsOrAnExistingImage) {
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string mpeg = dir.file("clip.mpg"), iso = dir.file("image.iso");
    EXPECT_EQ(IsoBuild(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(IsoBuild(W(dir.file("missing.mpg")), L"/nowhere/", W(iso), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(iso));
    MakeDvdMpeg(mpeg, "pal-dvd");
    std::ofstream(iso) << "keep me";
    EXPECT_EQ(IsoBuild(W(mpeg), L"/nowhere/", W(iso), 0), 0);
    EXPECT_EQ(ReadWholeFile(iso), "keep me");
    EXPECT_TRUE(tmp.Names().empty());
}

// Each tool is looked for in the host's folder before PATH.
class IsoBuilderSearch : public testing::TestWithParam<const char*> {};

TEST_P(IsoBuilderSearch, TheHostsFolderComesFirst) {
    TempFolder dir, bin;
    WriteScript(bin.file(GetParam()), ": > '" + bin.file("ran") + "'; exit 1\n");
    const std::string mpeg = dir.file("clip.mpg");
    MakeDvdMpeg(mpeg, "pal-dvd");
    EXPECT_EQ(IsoBuild(W(mpeg), W(bin.path() + "/"), W(dir.file("image.iso")), 0), 0);
    EXPECT_TRUE(std::filesystem::exists(bin.file("ran")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("image.iso")));
}

INSTANTIATE_TEST_SUITE_P(Tools, IsoBuilderSearch, testing::Values("dvdauthor", "genisoimage"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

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
