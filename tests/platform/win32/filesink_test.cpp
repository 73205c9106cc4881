// The writers' file sink: how it creates, writes all, keeps and hands out its first failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mfc/cstring.h"
#include "support/hresult_matchers.h"
#include "support/temp_folder.h"
#include "win32/filesink.h"

namespace {
// Runs a FileSink on real files in a temporary folder and compares what is on disk after Close.
// Create opens the file in a mode, Write adds at the end, WriteAt patches earlier bytes, and Close
// gives the final result. A failed write is remembered, so later writes and Close answer with the
// same error, while TakeNewFailure hands it out once.
CStringW Wide(const std::string& path) {
    return CStringW::FromUtf8(path.c_str());
}

// The stream is a temporary, so the text is flushed and the file closed when the statement ends,
// before a sink opens the path.
void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(FileSink, TruncateEmptiesAnExistingFile) {
    TempFolder dir;
    const std::string path = dir.file("out.bin");
    // Longer than the new text, so bytes left over from an overwrite without truncation would
    // show.
    Put(path, "an older and longer content");
    FileSink sink;
    ASSERT_EQ(sink.Create(Wide(path), FileSink::Mode::Truncate), S_OK);
    EXPECT_THAT(sink.Write("new", 3), IsHr(S_OK));
    EXPECT_THAT(sink.Close(), IsHr(S_OK));
    EXPECT_EQ(ReadWholeFile(path), "new");
}

TEST(FileSink, ExclusiveRefusesAFileOrLinkThatIsThere) {
    TempFolder dir;
    const std::string path = dir.file("there.bin");
    Put(path, "keep");
    FileSink sink;
    EXPECT_THAT(sink.Create(Wide(path), FileSink::Mode::Exclusive),
                IsHr(HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)));
    EXPECT_FALSE(sink.IsOpen());
    const std::string link = dir.file("link.bin");
    // The target does not exist, so a check that follows links would find nothing there, and
    // creating through the link would make nowhere.bin.
    std::filesystem::create_symlink(dir.file("nowhere.bin"), link);
    EXPECT_THAT(sink.Create(Wide(link), FileSink::Mode::Exclusive),
                IsHr(HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere.bin")));
    EXPECT_EQ(ReadWholeFile(path), "keep");
}

TEST(FileSink, MissingFolderAndEmptyNameAreNotFound) {
    TempFolder dir;
    FileSink sink;
    EXPECT_EQ(sink.Create(Wide(dir.file("no/such/folder.bin")), FileSink::Mode::Truncate),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_THAT(sink.Create(L"", FileSink::Mode::Truncate), IsHr(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)));
    // After failed creates the sink acts as one that was never opened: the create error is not
    // kept, Write gives E_UNEXPECTED and Close S_FALSE.
    EXPECT_THAT(sink.Write("x", 1), IsHr(E_UNEXPECTED));
    EXPECT_THAT(sink.Close(), IsHr(S_FALSE));
}

TEST(FileSink, WriteAtPatchesWithoutMovingTheEnd) {
    TempFolder dir;
    const std::string path = dir.file("patch.bin");
    FileSink sink;
    ASSERT_EQ(sink.Create(Wide(path), FileSink::Mode::Exclusive), S_OK);
    ASSERT_EQ(sink.Write("abcdef", 6), S_OK);
    // The offset counts from the start of the file: bytes 1 and 2, "bc", become "XY". The "g"
    // written next lands at offset 6, not at 3 behind the patch.
    ASSERT_EQ(sink.WriteAt(1, "XY", 2), S_OK);
    ASSERT_EQ(sink.Write("g", 1), S_OK);
    EXPECT_THAT(sink.Close(), IsHr(S_OK));
    EXPECT_EQ(ReadWholeFile(path), "aXYdefg");
}

TEST(FileSink, FirstFailureIsKeptAndHandedOutOnce) {
    // On Linux this device opens like a file but fails each write with ENOSPC, which gives a full
    // disk without filling one.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    FileSink sink;
    ASSERT_EQ(sink.Create(L"/dev/full", FileSink::Mode::Truncate), S_OK);
    EXPECT_THAT(sink.TakeNewFailure(), IsHr(S_OK)) << "nothing failed yet";
    const HRESULT full = HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    EXPECT_THAT(sink.Write("abc", 3), IsHr(full));
    sink.Fail(E_FAIL); // a later failure does not replace the first
    EXPECT_THAT(sink.Write("d", 1), IsHr(full));
    // Even a write of no bytes reports the kept failure.
    EXPECT_THAT(sink.Write(nullptr, 0), IsHr(full));
    EXPECT_THAT(sink.TakeNewFailure(), IsHr(full));
    EXPECT_THAT(sink.TakeNewFailure(), IsHr(S_OK)) << "reported once";
    // Taking the failure marks it as reported but does not clear it; Failure and Close still give
    // it.
    EXPECT_THAT(sink.Failure(), IsHr(full));
    EXPECT_THAT(sink.Close(), IsHr(full));
}

TEST(FileSink, NoBytesFromNowhere) {
    TempFolder dir;
    FileSink sink;
    ASSERT_EQ(sink.Create(Wide(dir.file("p.bin")), FileSink::Mode::Truncate), S_OK);
    // Null with a length is refused as a bad argument and is not kept as a failure, so Close still
    // succeeds.
    EXPECT_THAT(sink.Write(nullptr, 4), IsHr(E_POINTER));
    EXPECT_THAT(sink.Close(), IsHr(S_OK));
}
} // namespace
