// The compressed movie body: zlib's inflate gets back exactly the bytes that went in.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Filters/DeflateSink.h"
#include "mfc/cstring.h"
#include "support/temp_folder.h"
#include "support/zlib_inflate.h"

namespace {
TEST(DeflateSink, InflatesToWhatWentInAcrossPieces) {
    TempFolder dir;
    const std::string path = dir.file("body.z");
    std::vector<uint8_t> input(3 * DeflateSink::kOutSize / 2);
    uint32_t x = 1;
    for (uint8_t& b : input) // mostly incompressible, so the output buffer fills more than once
        b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    FileSink sink;
    ASSERT_EQ(sink.Create(CStringW::FromUtf8(path.c_str()), FileSink::Mode::Exclusive), S_OK);
    DeflateSink deflate;
    ASSERT_EQ(deflate.Begin(9), S_OK);
    ASSERT_EQ(deflate.Write(sink, input.data(), 1000), S_OK);
    ASSERT_EQ(deflate.Write(sink, input.data() + 1000, input.size() - 1000), S_OK);
    ASSERT_EQ(deflate.Finish(sink), S_OK);
    ASSERT_EQ(sink.Close(), S_OK);
    const std::vector<uint8_t> file = ReadFileBytes(path);
    bool complete = false;
    EXPECT_EQ(InflateAll(file.data(), file.size(), &complete), input);
    EXPECT_TRUE(complete);
}

TEST(DeflateSink, FailureOfTheFileIsTheAnswer) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    FileSink sink;
    ASSERT_EQ(sink.Create(L"/dev/full", FileSink::Mode::Truncate), S_OK);
    DeflateSink deflate;
    ASSERT_EQ(deflate.Begin(9), S_OK);
    const uint8_t bytes[16] = {};
    deflate.Write(sink, bytes, sizeof bytes); // the stream's header may meet the full disk already
    EXPECT_EQ(deflate.Finish(sink), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    EXPECT_EQ(deflate.Write(sink, bytes, sizeof bytes), E_UNEXPECTED) << "the stream has ended";
}
} // namespace
