// The File Writer's open file: writes at any position (a muxer completing its header), appends
// after the last byte written, a file that cannot be created, and the file closed only when its
// last holder lets go.
#include <gtest/gtest.h>

#include <string>

#include "dshow/filters/positionedfile.h"
#include "support/temp_folder.h"

namespace {

std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

TEST(PositionedFile, WritesAtPositionsAndAppendsAfterTheLastByte) {
    TempFolder dir;
    const std::string path = dir.file("f.bin");
    {
        auto file = PositionedFile::Create(Wide(path));
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->WriteAt(0, "HEADxxxx", 8));
        EXPECT_TRUE(file->Append("data", 4));
        EXPECT_TRUE(file->WriteAt(4, "1234", 4)); // back to complete the header
        EXPECT_EQ(file->Size(), 12);
        EXPECT_TRUE(file->Append("!", 1)); // after the last byte, not after the last write
        auto holder = file;                // a second holder keeps it open
        file.reset();
        EXPECT_EQ(holder->Size(), 13);
        // A write that cannot be made leaves the file failed: later writes are refused too.
        EXPECT_FALSE(holder->WriteAt(-1, "x", 1));
        EXPECT_TRUE(holder->Failed());
        EXPECT_FALSE(holder->Append("y", 1));
    }
    EXPECT_EQ(ReadWholeFile(path), "HEAD1234data!");
    EXPECT_EQ(PositionedFile::Create(Wide(dir.file("no/such/folder/f.bin"))), nullptr);
}

} // namespace
