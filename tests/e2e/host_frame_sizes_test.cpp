// The sample host with frame sizes at the edges: odd, one pixel, long and thin, from the pattern
// and from a Y4M file. The Flash and GIF writers take them whole; the AVI chains, whose MPEG-4
// compressor codes whole chroma samples, refuse odd ones with a message before writing anything.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/ffprobe.h"
#include "support/host_runner.h"
#include "support/temp_folder.h"
#include "support/y4m_fixture.h"

namespace {

struct SizeCase {
    std::string type;
    int width, height;
    bool fromFile;
    bool refused;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.type << " " << c.width << "x" << c.height << (c.fromFile ? " from a file" : "");
}

class FrameSize : public testing::TestWithParam<SizeCase> {};

TEST_P(FrameSize, IsWrittenWholeOrRefusedByName) {
    const SizeCase& c = GetParam();
    TempFolder dir;
    const std::string out = dir.file("out." + c.type);
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    // A DVD job writes no -o file: its output is the disc image.
    std::vector<std::string> args = {"--type", c.type, c.type == "dvd" ? "--burn-to" : "-o", out};
    if (c.fromFile) {
        Y4mSpec spec;
        spec.width = c.width, spec.height = c.height;
        WriteBytes(dir.file("in.y4m"), Y4mBytes(spec));
        args.insert(args.end(), {"--video", dir.file("in.y4m")});
    } else {
        args.insert(args.end(), {"--size", size, "--duration", "0.4"});
    }
    const ProgramResult r = RunHost(args);
    if (c.refused) {
        EXPECT_EQ(r.exitStatus, 1) << r.err;
        EXPECT_NE(r.err.find("a frame of " + size + " cannot be exported as " + c.type +
                             ": its MPEG-4 compressor takes even frame sizes only"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(NamesIn(dir.path()),
                  c.fromFile ? std::vector<std::string>{"in.y4m"} : std::vector<std::string>{});
        return;
    }
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    auto probe = Probe({"-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=width,height,nb_read_frames", out});
    EXPECT_EQ(probe["nb_read_frames"], "10");
    if (c.type == "gif") {
        // The GIF has the frame's own size; the H.263 pictures are padded to whole macroblocks.
        EXPECT_EQ(probe["width"], std::to_string(c.width));
        EXPECT_EQ(probe["height"], std::to_string(c.height));
    }
    const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"});
    EXPECT_EQ(decode.exitStatus, 0);
    EXPECT_EQ(decode.err, "");
}

std::vector<SizeCase> SizeCases() {
    std::vector<SizeCase> cases;
    const std::pair<int, int> sizes[] = {{1, 1}, {33, 17}, {321, 241}, {2000, 2}};
    for (const auto& [w, h] : sizes)
        for (bool fromFile : {false, true}) {
            for (const char* type : {"flv", "swf", "gif"})
                cases.push_back({type, w, h, fromFile, false});
            const bool odd = w % 2 || h % 2;
            for (const char* type : {"avi", "mpeg", "dvd"})
                if (odd || std::string(type) == "avi") cases.push_back({type, w, h, fromFile, odd});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Host, FrameSize, testing::ValuesIn(SizeCases()),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return info.param.type + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    (info.param.fromFile ? "_File" : "_Pattern");
                         });

} // namespace

namespace {

// A header of the largest size with a few bytes after it is refused as it is opened, before the
// graph makes buffers of that size (the message comes before any "export ... failed").
TEST(FrameSizeLimits, AHugeHeaderOverAFewBytesIsRefusedBeforeAnyBufferIsMade) {
    for (const char* type : {"flv", "gif", "avi"}) {
        SCOPED_TRACE(type);
        TempFolder dir;
        const std::string y4m = dir.file("in.y4m");
        WriteBytes(y4m, "YUV4MPEG2 W8192 H8192 F25:1\nFRAME\nxx");
        const ProgramResult r = RunHost({"--type", type, "-o", dir.file("out.flv"), "--video", y4m});
        EXPECT_EQ(r.exitStatus, 1) << r.err;
        EXPECT_EQ(r.err, "orvantis-export: '" + y4m +
                             "', frame 1: truncated YUV4MPEG2 frame (8 bytes follow the header; a frame of "
                             "8192x8192 takes 100663302)\n");
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"in.y4m"});
    }
}

} // namespace
