// The WAV reader on files that are damaged or hold another format: each is refused with a
// message that names what is wrong, and a good file with unusual chunks is read whole.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/host_runner.h"
#include "support/temp_folder.h"
#include "support/wav_fixture.h"
#include "wav_reader.h"

namespace {

// Turns each table row into a WAV file on disk and opens it with WavReader. A row with a message
// must be refused with that text; a row without one must open and deliver its expected number of
// bytes. Two further tests cover what the table cannot: a file that shrinks between Open and Read,
// and paths that are no regular file.
struct WavCase {
    std::string name;
    // A function rather than a string, so the bytes are made when the test runs and not when the
    // table is built.
    std::function<std::string()> bytes;
    std::string message;      // empty: the file is read
    uint64_t expectBytes = 0; // the sound read from a good file
};

// Starts from 1000 frames, which at 4 bytes for a 16-bit stereo frame are 4000 bytes of sound. The
// change is applied last, so a row can override the frame count too.
WavSpec With(const std::function<void(WavSpec&)>& change) {
    WavSpec s;
    s.frames = 1000;
    change(s);
    return s;
}

std::vector<WavCase> Cases() {
    auto spec = [](std::function<void(WavSpec&)> change) {
        // The inner function outlives this call, so it has to hold its own copy of the change; a
        // reference would dangle.
        return [change] { return WavBytes(With(change)); };
    };
    // The cuts count from a header of 44 bytes: 12 for RIFF, 24 for the fmt chunk and 8 for the
    // head of the data chunk. Keeping 30 bytes ends inside the fmt fields, which span bytes 20 to
    // 35, and keeping 6 ends inside the RIFF header. Ten frames claim 40 bytes, of which 44 + 38
    // leaves 38. "abc" has an odd length, so RIFF asks for a pad byte after it; the reader has to
    // find the next chunk with or without that byte.
    return {
        {"Intact", spec([](WavSpec&) {}), "", 4000},
        {"OddChunkPadded", spec([](WavSpec& s) { s.chunksBefore = RiffChunk("LIST", "abc"); }), "", 4000},
        {"OddChunkWithoutPad", spec([](WavSpec& s) { s.chunksBefore = RiffChunk("LIST", "abc", false); }), "",
         4000},
        {"ExtensiblePcm", spec([](WavSpec& s) { s.formatTag = 0xFFFE; }), "", 4000},
        {"PartialLastFrame",
         [] { return WavBytes(With([](WavSpec& s) { s.frames = 10; })).substr(0, 44 + 38); },
         "is cut short: its data chunk claims 40 bytes of sound, the file holds 38"},
        {"DataClaimsMoreThanTheFile", spec([](WavSpec& s) { s.claimedBytes = 40000; }),
         "is cut short: its data chunk claims 40000 bytes of sound, the file holds 4000"},
        {"DataClaimsAllOfFourGiB", spec([](WavSpec& s) { s.claimedBytes = 0xFFFFFFFF; }),
         "is cut short: its data chunk claims 4294967295 bytes of sound, the file holds 4000"},
        {"HeaderWithoutItsData", [] { return WavBytes(With([](WavSpec&) {})).substr(0, 44); },
         "is cut short: its data chunk claims 4000 bytes of sound, the file holds 0"},
        {"NoSamples", spec([](WavSpec& s) { s.frames = 0; }), "holds no sound"},
        {"LessThanOneFrame", spec([](WavSpec& s) { s.frames = 0, s.chunksBefore = ""; }), "holds no sound"},
        {"NoFmtChunk", spec([](WavSpec& s) { s.noFormat = true; }), "has no fmt chunk before its data chunk"},
        {"NoDataChunk", spec([](WavSpec& s) { s.noData = true; }), "has no data chunk"},
        {"DataBeforeFmt", spec([](WavSpec& s) { s.dataFirst = true; }),
         "has no fmt chunk before its data chunk"},
        {"CutInTheFmtChunk", [] { return WavBytes(With([](WavSpec&) {})).substr(0, 30); },
         "has a damaged fmt chunk"},
        {"CutInTheRiffHeader", [] { return WavBytes(With([](WavSpec&) {})).substr(0, 6); },
         "is cut short in its header"},
        {"Empty", [] { return std::string(); }, "is not a WAV file"},
        {"Text", [] { return std::string("hello, this is no sound"); }, "is not a WAV file"},
        {"Rf64", [] { return "RF64" + WavBytes(With([](WavSpec&) {})).substr(4); }, "is an RF64 file"},
        {"BigEndian", [] { return "RIFX" + WavBytes(With([](WavSpec&) {})).substr(4); },
         "big-endian WAV (RIFX)"},
        {"EightBit", spec([](WavSpec& s) { s.bits = 8; }),
         "holds 8-bit PCM, 2 channel(s) at 44100 Hz (8 bits per sample, not 16)"},
        {"Mono", spec([](WavSpec& s) { s.channels = 1; }), "(1 channel, not 2)"},
        {"FiveChannels", spec([](WavSpec& s) { s.channels = 5; }), "(5 channels, not 2)"},
        {"Rate48000", spec([](WavSpec& s) { s.rate = 48000; }), "(48000 Hz, not 44100)"},
        {"Float", spec([](WavSpec& s) { s.formatTag = 3, s.bits = 32; }),
         "holds 32-bit IEEE float, 2 channel(s) at 44100 Hz (IEEE float, not PCM, 32 bits per sample, not "
         "16)"},
        {"ExtensibleFloat", spec([](WavSpec& s) { s.formatTag = 0xFFFE, s.subFormat = 3, s.bits = 32; }),
         "(IEEE float, not PCM, 32 bits per sample, not 16)"},
        {"Extensible24In32", spec([](WavSpec& s) { s.formatTag = 0xFFFE, s.bits = 32, s.validBits = 24; }),
         "(24 of 32 bits per sample, not 16)"},
        {"ExtensibleWithoutSubFormat", spec([](WavSpec& s) { s.formatTag = 0xFFFE, s.extensibleCut = true; }),
         "WAVE_FORMAT_EXTENSIBLE without its sub-format"},
        {"Mp3", spec([](WavSpec& s) { s.formatTag = 0x55; }), "(MP3, not PCM)"},
        {"UnknownFormat", spec([](WavSpec& s) { s.formatTag = 0x1234; }), "(format tag 4660, not PCM)"},
        {"BlockAlignOfMono", spec([](WavSpec& s) { s.blockAlign = 2; }), "block align 2 for 16-bit stereo"},
    };
}

void PrintTo(const WavCase& c, std::ostream* os) {
    *os << c.name;
}

class WavFaults : public testing::TestWithParam<WavCase> {};

TEST_P(WavFaults, AreNamedOrReadWhole) {
    const WavCase& c = GetParam();
    TempFolder dir;
    const std::string path = dir.file("in.wav");
    WriteBytes(path, c.bytes());
    WavReader reader;
    std::string error;
    const bool opened = reader.Open(path, &error);
    if (!c.message.empty()) {
        EXPECT_FALSE(opened);
        // The message must start with the quoted path, while the row's own text may stand anywhere
        // after it.
        EXPECT_EQ(error.rfind("'" + path + "' ", 0), 0u) << "the message names the file: " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(reader.DataBytes(), c.expectBytes);
    std::vector<uint8_t> buffer(1 << 16);
    uint64_t total = 0;
    // Read gives 0 both at the end of the sound and on an error, so the loop alone cannot tell
    // them apart. The check of Error after it does.
    for (size_t n; (n = reader.Read(buffer.data(), buffer.size())) > 0;)
        total += n;
    EXPECT_EQ(total, c.expectBytes);
    EXPECT_EQ(reader.Error(), "");
}

INSTANTIATE_TEST_SUITE_P(Host, WavFaults, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WavCase>& info) { return info.param.name; });

// A file that loses its end while it is read: an error, not a quiet early end.
TEST(WavFaults, AFileCutShortWhileItIsReadIsAnError) {
    TempFolder dir;
    const std::string path = dir.file("in.wav");
    // 10000 frames are 40000 bytes of sound, the size of the buffer below, so a single Read asks
    // for all of it.
    WriteBytes(path, WavBytes(With([](WavSpec& s) { s.frames = 10000; })));
    WavReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, &error)) << error;
    // The cut comes after Open, which has already compared the claimed size with the file. What is
    // left is the header and 1000 bytes of sound, so only Read can notice the loss.
    ASSERT_EQ(truncate(path.c_str(), 44 + 1000), 0);
    std::vector<uint8_t> buffer(40000);
    // Read gives 0 rather than the bytes it could still get, so a caller cannot take the short
    // rest for good sound.
    EXPECT_EQ(reader.Read(buffer.data(), buffer.size()), 0u);
    // How much is missing depends on what was read ahead before the cut.
    EXPECT_EQ(reader.Error().rfind("'" + path + "': the sound ends ", 0), 0u) << reader.Error();
    EXPECT_NE(reader.Error().find(" bytes before the end of its data chunk (the file is cut short)"),
              std::string::npos)
        << reader.Error();
}

// Inputs that are no regular file are refused at once: a FIFO with no writer would block.
TEST(WavFaults, PipesFoldersAndDevicesAreRefusedWithoutWaiting) {
    TempFolder dir;
    const std::string fifo = dir.file("in.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, message;
    } cases[] = {
        {fifo, "is not a regular file (a pipe or a device)"},
        {dir.path(), "is a folder, not an audio file"},
        {"/dev/zero", "is not a regular file (a pipe or a device)"},
        {dir.file("missing.wav"), "cannot open audio file"},
    };
    // Each path gets a fresh reader and error text, so nothing carries over from the case before.
    // /dev/zero would never come to an end if it were read, so the kind of file has to be checked
    // before its content. The missing file fails earlier, when it is opened.
    for (const Case& c : cases) {
        WavReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(c.path, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
