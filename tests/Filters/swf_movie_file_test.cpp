/*
 * Writes movies through SwfMovieFile and compares the bytes read back from disk with known ones.
 * The order is Create, WriteData for each frame, then Close, which adds the END tag and the real
 * length; the destructor does this when Close was not called. One expected head serves the movies
 * with and without sound, since the sound tag comes last in it. Further tests make Create fail and
 * check that no open file is left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Filters/SwfMovieFile.h"
#include "support/swf_tags.h"
#include "support/temp_folder.h"
#include "support/zlib_inflate.h"

namespace {
using Bytes = std::vector<uint8_t>;

SwfMovieFormat format320(bool audio) {
    SwfMovieFormat f;
    f.nWidth = 320;
    f.nHeight = 240;
    f.nFps = 10;
    f.clrBackground = 0x00FFFFFF;
    f.bAudio = audio;
    f.nSampleRate = 44100;
    f.bStereo = true;
    return f;
}

// The whole head for format320(true): 8 bytes of signature and length, 12 of rectangle, frame rate
// and count, 5 of background tag, 12 of video stream tag and 6 of sound tag, 43 in all. Without
// sound the last 6 fall away and 37 remain.
const Bytes kHead43 = {0x46, 0x57, 0x53, 0x06, 0x00, 0x00, 0x00, 0x04, 0x70, 0x00, 0x0C,
                       0x80, 0x00, 0x00, 0x96, 0x00, 0x00, 0x0A, 0xFF, 0xFF, 0x43, 0x02,
                       0xFF, 0xFF, 0xFF, 0x0A, 0x0F, 0x63, 0x00, 0xFF, 0xFF, 0x40, 0x01,
                       0xF0, 0x00, 0x00, 0x02, 0x84, 0x04, 0x0F, 0x2F, 0x3A, 0x11};

// Low byte first, as SWF stores its length: 27 00 00 00 gives 39. The bytes are widened before the
// shift, as one of 0x80 or more would otherwise reach the sign bit of an int. The caller ensures
// that at + 3 lies inside b.
uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Frames as the multiplexer delivers them: some short, one far longer than a deflate buffer.
std::vector<Bytes> someFrames() {
    std::vector<Bytes> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back(Bytes(size_t(100 + 37 * i), uint8_t(i)));
    Bytes big(3 * 1024 * 1024 + 17);
    uint32_t x = 12345;
    // Takes the top byte because the low bits of such a generator repeat after a short period and
    // would deflate well. The fixed seed gives the same bytes in every run.
    for (uint8_t& b : big)
        b = uint8_t((x = x * 1103515245 + 12345) >> 24); // barely compressible
    frames.push_back(big);
    return frames;
}

} // namespace

TEST(SwfMovieFile, HeadOfA320x240StereoMovieAndItsLength) {
    TempFolder dir;
    std::string path = dir.file("movie.swf");
    SwfMovieFile file;
    ASSERT_EQ(file.Create(CStringW::FromUtf8(path), false, format320(true)), S_OK);
    // Read while the file is still open, so Create must have brought the head to disk before it
    // returns.
    EXPECT_EQ(ReadFileBytes(path), kHead43); // FileLength reads 00 00 00 04 until the end
    EXPECT_EQ(file.FileLength(), 43u);

    std::vector<Bytes> frames = {Bytes(50, 1), Bytes(70, 2)};
    for (const Bytes& f : frames)
        file.WriteData(f.data(), f.size());
    ASSERT_EQ(file.Close(), S_OK);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Close(), S_FALSE);

    Bytes b = ReadFileBytes(path);
    ASSERT_EQ(b.size(), 43u + 120u + 2u);
    EXPECT_EQ(le32(b, 4), 43u + 120u + 2u);
    // The first 8 bytes stay out of this comparison because Close has changed the length in bytes
    // 4 to 7 to 165.
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 43), Bytes(kHead43.begin() + 8, kHead43.end()));
    EXPECT_EQ(Bytes(b.begin() + 43, b.begin() + 93), frames[0]);
    EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{0x00, 0x00}));
}

TEST(SwfMovieFile, WithoutSoundTheDefinitionsEndAfterTheVideoStream) {
    TempFolder dir;
    std::string path = dir.file("silent.swf");
    {
        SwfMovieFile file;
        ASSERT_EQ(file.Create(CStringW::FromUtf8(path), false, format320(false)), S_OK);
        // Closed by the destructor: the file still gets its END and its length.
    }
    Bytes b = ReadFileBytes(path);
    ASSERT_EQ(b.size(), 37u + 2u);
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 37), Bytes(kHead43.begin() + 8, kHead43.begin() + 37));
    EXPECT_EQ(le32(b, 4), 39u);
    std::vector<SwfTagRecord> tags;
    ASSERT_TRUE(ParseSwfTags(b.data() + 20, b.size() - 20, &tags));
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].code, ST_SETBACKGROUNDCOLOR);
    EXPECT_EQ(tags[1].code, ST_DEFINEVIDEOSTREAM);
    EXPECT_EQ(tags[2].code, ST_END);
}

TEST(SwfMovieFile, CompressedFileInflatesToThePlainFileWithTheSameLength) {
    TempFolder dir;
    std::vector<Bytes> frames = someFrames();
    std::string plainPath = dir.file("plain.swf"), packedPath = dir.file("packed.swf");
    for (bool compress : {false, true}) {
        SwfMovieFile file;
        ASSERT_EQ(
            file.Create(CStringW::FromUtf8(compress ? packedPath : plainPath), compress, format320(true)),
            S_OK);
        EXPECT_EQ(file.Compressed(), compress);
        for (const Bytes& f : frames)
            file.WriteData(f.data(), f.size());
        ASSERT_EQ(file.Close(), S_OK);
    }
    Bytes plain = ReadFileBytes(plainPath), packed = ReadFileBytes(packedPath);
    ASSERT_GT(packed.size(), 8u);
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 4), (Bytes{0x43, 0x57, 0x53, 0x06}));
    // The length field of a packed file counts the inflated movie including the 8 bytes that stay
    // uncompressed, not the size on disk.
    EXPECT_EQ(le32(packed, 4), plain.size());
    EXPECT_EQ(le32(plain, 4), plain.size());
    bool complete = false;
    Bytes inflated = InflateAll(packed.data() + 8, packed.size() - 8, &complete);
    EXPECT_TRUE(complete); // one whole stream, nothing behind it
    EXPECT_TRUE(inflated == Bytes(plain.begin() + 8, plain.end())) << "inflated " << inflated.size();
}

TEST(SwfMovieFile, AFileThatCannotBeCreatedIsReported) {
    TempFolder dir;
    SwfMovieFile file;
    // One object goes through three failures: a missing folder, a directory in place of a file,
    // and an empty name. It must still count as closed afterwards.
    EXPECT_EQ(file.Create(CStringW::FromUtf8(dir.file("no/such/folder.swf")), false, format320(true)),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(file.Create(CStringW::FromUtf8(dir.path()), false, format320(true)), E_ACCESSDENIED);
    EXPECT_EQ(file.Create(CStringW(L""), false, format320(true)), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(file.IsOpen());
    uint8_t frame[4] = {1, 2, 3, 4};
    file.WriteData(frame, sizeof frame); // nothing to write to: nothing happens
    EXPECT_EQ(file.Close(), S_FALSE);
}

TEST(SwfMovieFile, AFrameRateOf0WithSoundMakesNoFile) {
    TempFolder dir;
    std::string path = dir.file("zero.swf");
    SwfMovieFormat f = format320(true);
    f.nFps = 0;
    SwfMovieFile file;
    // The sound header needs samples per frame, here 44100 / 0. The refusal must leave nothing on
    // disk, not even an empty file.
    EXPECT_EQ(file.Create(CStringW::FromUtf8(path), true, f), E_INVALIDARG);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SwfMovieFile, AWriteFailureIsReportedNotTakenForSuccess) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    SwfMovieFile file;
    // Opening /dev/full succeeds but writes to it fail for want of space, so Create has to notice
    // that its head did not get through and return that error itself.
    EXPECT_EQ(file.Create(CStringW(L"/dev/full"), false, format320(true)),
              HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    EXPECT_FALSE(file.IsOpen());
}

TEST(SwfMovieFile, NamesBeyondAsciiReachTheSystemAsUtf8) {
    TempFolder dir;
    CStringW name = CStringW::FromUtf8(dir.path()) + L"/\u00e9t\u00e9 \u5f71.swf";
    SwfMovieFile file;
    ASSERT_EQ(file.Create(name, false, format320(false)), S_OK);
    ASSERT_EQ(file.Close(), S_OK);
    // The expected name is spelled in raw UTF-8 bytes, so the check does not rely on the
    // conversion under test: U+5F71 becomes E5 BD B1.
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/\xC3\xA9t\xC3\xA9 \xE5\xBD\xB1.swf"));
}
