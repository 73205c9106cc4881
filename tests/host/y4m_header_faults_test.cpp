// The Y4M reader on stream headers with every field wrong, missing or unusual: refused with a
// message that names the file and the field, or read with the size, rate and frames they give.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/host_runner.h"
#include "support/temp_folder.h"
#include "y4m_reader.h"

namespace {

// Feeds Y4mReader whole files made of a header line and, where needed, frames filled with one byte
// value. Rows with a message must be refused by Open with that text. The others must give the
// listed size and rate, and are then read frame by frame until ReadFrame fails. A last test opens
// paths that are no regular file or do not exist.
struct HeaderCase {
    std::string name, bytes;
    std::string message; // empty: the file is read
    int width = 0, height = 0, rateNum = 0, rateDen = 0;
    long frames = 0;
};

// A 4:2:0 frame of w by h pixels after the header "FRAME" plus parameters.
std::string Frame(int w, int h, const std::string& parameters = "") {
    // The two chroma planes are half as wide and high, rounded up so that an odd edge still has
    // its colour. 16x16 gives 256 + 2 * 8 * 8 = 384 bytes, and 17x9 gives 153 + 2 * 9 * 5 = 243.
    // Rounding down would make the OddSize frames too short and throw the reader off the next
    // FRAME line.
    return "FRAME" + parameters + "\n" +
           std::string(size_t(w) * h + 2 * size_t((w + 1) / 2) * ((h + 1) / 2), 'y');
}

std::vector<HeaderCase> Cases() {
    const std::string frame = Frame(16, 16);
    // W4294967312 is 2^32 + 16 and would pass as a width of 16 if it were cut to 32 bits, so the
    // size must be checked before it is narrowed. The two extreme rate rows carry a complete
    // frame, so the rate is the only thing wrong with them. The tag XYSCSS starts with X and is a
    // comment: its 420JPEG must not be taken for the colour format, which the C tag gives.
    return {
        {"Plain", "YUV4MPEG2 W16 H16 F25:1\n" + frame, "", 16, 16, 25, 1, 1},
        {"NoRateMeans25", "YUV4MPEG2 W16 H16\n" + frame, "", 16, 16, 25, 1, 1},
        {"AspectCommentsAndC420p", "YUV4MPEG2 W16 H16 F30000:1001 A0:0 XYSCSS=420JPEG X C420p Ip\n" + frame,
         "", 16, 16, 30000, 1001, 1},
        {"OddSize", "YUV4MPEG2 W17 H9 F25:1\n" + Frame(17, 9) + Frame(17, 9), "", 17, 9, 25, 1, 2},
        {"FrameParameters", "YUV4MPEG2 W16 H16 F25:1\n" + Frame(16, 16, " Ip XFOO=1") + frame, "", 16, 16, 25,
         1, 2},
        {"HugeSize", "YUV4MPEG2 W99999 H99999 F25:1\n",
         "has no usable frame size (W99999, H99999; 1 to 8192 pixels each way)"},
        {"SizeBeyondInt", "YUV4MPEG2 W4294967312 H16 F25:1\n", "has no usable frame size (W4294967312, H16;"},
        {"NoWidth", "YUV4MPEG2 H16 F25:1\n", "has no usable frame size (no W tag, H16;"},
        {"NoHeight", "YUV4MPEG2 W16 F25:1\n", "has no usable frame size (W16, no H tag;"},
        {"NegativeWidth", "YUV4MPEG2 W-16 H16 F25:1\n", "has no usable frame size (W-16, H16;"},
        {"ZeroHeight", "YUV4MPEG2 W16 H0 F25:1\n", "has no usable frame size (W16, H0;"},
        {"WidthWithText", "YUV4MPEG2 W16px H16 F25:1\n", "has no usable frame size (W16px, H16;"},
        {"RateZero", "YUV4MPEG2 W16 H16 F0:1\n", "has no usable frame rate"},
        {"RateNegative", "YUV4MPEG2 W16 H16 F-25:1\n", "has no usable frame rate"},
        {"RateOverZero", "YUV4MPEG2 W16 H16 F25:0\n", "has no usable frame rate"},
        {"RateWithoutDenominator", "YUV4MPEG2 W16 H16 F25\n", "has no usable frame rate"},
        {"RateTooFast", "YUV4MPEG2 W16 H16 F2147483647:1\n" + frame,
         "has frame rate F2147483647:1, more than 1000 frames a second"},
        {"RateTooSlow", "YUV4MPEG2 W16 H16 F1:2147483647\n" + frame, "a frame of more than an hour"},
        {"Interlaced", "YUV4MPEG2 W16 H16 F25:1 It\n", "is interlaced (It)"},
        {"MixedInterlacing", "YUV4MPEG2 W16 H16 F25:1 Im\n", "is interlaced (Im)"},
        {"Colour444", "YUV4MPEG2 W16 H16 F25:1 C444\n", "has colour format C444; only 4:2:0 is read"},
        {"ColourMono", "YUV4MPEG2 W16 H16 F25:1 Cmono\n", "has colour format Cmono; only 4:2:0 is read"},
        {"TenBits", "YUV4MPEG2 W16 H16 F25:1 C420p10\n", "has colour format C420p10 (10 bits per sample)"},
        {"MagicGluedToATag", "YUV4MPEG2W16 H16 F25:1\n", "is not a YUV4MPEG2 file"},
        {"OtherMagic", "YUV4MPEG1 W16 H16 F25:1\n", "is not a YUV4MPEG2 file"},
        {"Empty", "", "is not a YUV4MPEG2 file"},
        {"HeaderWithoutEndOfLine", "YUV4MPEG2 W16 H16 F25:1", "is cut short in its stream header"},
        {"HeaderOfAMegabyte", "YUV4MPEG2 X" + std::string(1 << 20, 'x') + "\n",
         "has a stream header longer than 4096 bytes"},
        // A frame cut short right after the header counts as a frame, whose reading fails.
        {"OnlyPartOfAFrame", "YUV4MPEG2 W16 H16 F25:1\nFRAME\nyyyy", "", 16, 16, 25, 1, 1},
    };
}

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class Y4mHeaderFaults : public testing::TestWithParam<HeaderCase> {};

TEST_P(Y4mHeaderFaults, AreNamedOrRead) {
    const HeaderCase& c = GetParam();
    TempFolder dir;
    const std::string path = dir.file("in.y4m");
    WriteBytes(path, c.bytes);
    Y4mReader reader;
    std::string error;
    const bool opened = reader.Open(path, &error);
    if (!c.message.empty()) {
        EXPECT_FALSE(opened);
        // Searching from position 0 only makes this a prefix test: the message has to begin with
        // the quoted path.
        EXPECT_EQ(error.rfind("'" + path + "' ", 0), 0u) << "the message names the file: " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(reader.Width(), c.width);
    EXPECT_EQ(reader.Height(), c.height);
    EXPECT_EQ(reader.RateNum(), c.rateNum);
    EXPECT_EQ(reader.RateDen(), c.rateDen);
    // The count given before reading is held only to a lower limit. The exact number of frames is
    // settled by the loop below, which reads them.
    EXPECT_GE(reader.FrameCount(), c.frames);
    // ReadFrame gets a bare pointer, so the buffer must have the full FrameBytes before the first
    // call.
    std::vector<uint8_t> picture(reader.FrameBytes());
    long read = 0;
    // ReadFrame gives false at the end of the file as well as on a damaged frame. Only the error
    // text tells the two apart, and it stays empty at a proper end.
    while (reader.ReadFrame(picture.data(), &error))
        ++read;
    // This row's frame holds 4 of its 384 bytes. Open still succeeds and counts it as a frame, but
    // no frame can be read and the loop ends with an error.
    EXPECT_EQ(read, c.name == "OnlyPartOfAFrame" ? 0 : c.frames);
    EXPECT_EQ(error, c.name == "OnlyPartOfAFrame" ? "truncated YUV4MPEG2 frame" : "");
}

INSTANTIATE_TEST_SUITE_P(Host, Y4mHeaderFaults, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Pipes, devices and folders are refused at once, without waiting for a writer.
TEST(Y4mHeaderFaults, PipesFoldersAndDevicesAreRefusedWithoutWaiting) {
    TempFolder dir;
    const std::string fifo = dir.file("in.y4m");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, message;
    } cases[] = {
        {fifo, "is not a regular file (a pipe or a device)"},
        {dir.path(), "is a folder, not a video file"},
        {"/dev/null", "is not a regular file (a pipe or a device)"},
        {dir.file("missing.y4m"), "cannot open video file"},
    };
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // reader that did so would hang the test. /dev/null reads as empty and would otherwise be
    // reported as no YUV4MPEG2 file, which hides the real reason.
    for (const Case& c : cases) {
        Y4mReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(c.path, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
