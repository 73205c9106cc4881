// The GIF frame accumulator: its temporary files in a private folder of the export's own, their
// names and their cleanup with the folder (also when an export fails or never ends), files that
// are already there, and the animation as giflib reads it.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Filters/GifAccumulator.h"
#include "Filters/GifFixedPalette.h"
#include "mfc/cstring.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class GifAccumulatorTest : public ::testing::Test {
  protected:
    std::vector<std::string> TempNames() const { return m_tmp.Names(); }
    // The files in the accumulator's private folder.
    std::vector<std::string> FolderNames(const GifAccumulator& acc) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Utf8(acc.Folder())))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Utf8(const std::wstring& w) const { return CStringW(w.c_str()).ToUtf8(); }

    TempFolder m_out; // made before the temporary folder moves, so not inside it
    ScopedTmpDir m_tmp;
};

std::vector<BYTE> Indices(int w, int h, BYTE base) {
    std::vector<BYTE> v(size_t(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = BYTE((base + i) % kGifFixedPaletteCount);
    return v;
}

TEST_F(GifAccumulatorTest, FramesOnDiskThenOneAnimationAndNoFilesLeft) {
    GifAccumulator acc;
    ASSERT_EQ(acc.Begin(4, 3), S_OK);
    const std::string pid = std::to_string(getpid());
    const std::string stem = Utf8(acc.Stem());
    ASSERT_EQ(stem.rfind("gifac-" + pid + "-", 0), 0u) << stem;
    const int delays[] = {100, 5, 66};
    for (int i = 0; i < 3; ++i) {
        std::vector<BYTE> idx = Indices(4, 3, BYTE(i * 20));
        EXPECT_EQ(acc.AddFrame(delays[i], idx.data(), 4, GifPaletteCopy(), kGifFixedPaletteCount), S_OK);
    }
    // One private folder in the temporary folder holds the frames.
    const std::string folder = Utf8(acc.Folder());
    ASSERT_EQ(TempNames().size(), 1u);
    EXPECT_EQ(folder, m_tmp.path() + "/" + TempNames()[0] + "/");
    EXPECT_EQ(TempNames()[0].rfind("gifac-", 0), 0u);
    EXPECT_EQ(FolderNames(acc), (std::vector<std::string>{stem + "1.gif", stem + "2.gif", stem + "3.gif"}));
    EXPECT_EQ(Utf8(acc.FramePath(L"17")), folder + stem + "17.gif");

    const std::string out = m_out.file("anim.gif");
    ASSERT_EQ(acc.WriteAnimation(CStringW::FromUtf8(out).GetString()), S_OK);
    EXPECT_EQ(FolderNames(acc).size(), 3u); // the records and files stay until Reset
    EXPECT_EQ(acc.Reset(), 0);
    EXPECT_TRUE(TempNames().empty());
    EXPECT_FALSE(acc.IsActive());

    int error = 0;
    GifFileType* gif = DGifOpenFileName(out.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 3);
    EXPECT_EQ(gif->SWidth, 4);
    EXPECT_EQ(gif->SHeight, 3);
    const int hundredths[] = {10, 0, 6};
    for (int i = 0; i < 3; ++i) {
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, hundredths[i]);
        const ColorMapObject* map = gif->SavedImages[i].ImageDesc.ColorMap;
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->Colors[225].Red, 0x86);
        // The first row of indices in memory is the bottom of the picture: the last in the file.
        const std::vector<BYTE> idx = Indices(4, 3, BYTE(i * 20));
        EXPECT_EQ(gif->SavedImages[i].RasterBits[8], idx[0]);
        EXPECT_EQ(gif->SavedImages[i].RasterBits[0], idx[8]);
    }
    DGifCloseFile(gif, &error);
}

TEST_F(GifAccumulatorTest, SequenceRisesAndFrameNumbersRestart) {
    GifAccumulator acc;
    ASSERT_EQ(acc.Begin(2, 2), S_OK);
    const std::string first = Utf8(acc.Stem());
    std::vector<BYTE> idx = Indices(2, 2, 0);
    acc.AddFrame(100, idx.data(), 2, nullptr, 0);
    acc.AddFrame(100, idx.data(), 2, nullptr, 0);
    const std::string firstFolder = Utf8(acc.Folder());
    // A second Begin starts again at frame 1 in a new folder and leaves none of the first
    // animation's files, nor its folder.
    ASSERT_EQ(acc.Begin(2, 2), S_OK);
    const std::string second = Utf8(acc.Stem());
    const int n1 = std::stoi(first.substr(first.rfind('-', first.size() - 2) + 1));
    const int n2 = std::stoi(second.substr(second.rfind('-', second.size() - 2) + 1));
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_FALSE(fs::exists(firstFolder));
    EXPECT_EQ(TempNames().size(), 1u);
    EXPECT_TRUE(FolderNames(acc).empty());
    acc.AddFrame(100, idx.data(), 2, nullptr, 0);
    EXPECT_EQ(FolderNames(acc), (std::vector<std::string>{second + "1.gif"}));
}

TEST_F(GifAccumulatorTest, NeverWritesThroughAFileOrLinkAlreadyThere) {
    GifAccumulator acc;
    ASSERT_EQ(acc.Begin(2, 2), S_OK);
    const std::string stem = Utf8(acc.Stem());
    // Planted in the export's own folder while it runs: refused as a file that exists.
    const std::string planted = Utf8(acc.Folder()) + stem + "1.gif", target = m_out.file("victim");
    { std::ofstream(target) << "keep"; }
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    std::vector<BYTE> idx = Indices(2, 2, 0);
    EXPECT_EQ(acc.AddFrame(100, idx.data(), 2, GifPaletteCopy(), kGifFixedPaletteCount),
              HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
    EXPECT_EQ(acc.AddFrame(100, idx.data(), 2, GifPaletteCopy(), kGifFixedPaletteCount), S_OK);
    // The animation holds the one frame of ours and says a frame is missing, and why.
    const std::string out = m_out.file("anim.gif");
    EXPECT_EQ(acc.WriteAnimation(CStringW::FromUtf8(out).GetString()), HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
    acc.Reset();
    EXPECT_EQ(ReadWholeFile(target), "keep");
    EXPECT_TRUE(fs::is_symlink(planted)); // not ours to delete
    int error = 0;
    GifFileType* gif = DGifOpenFileName(out.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 1);
    DGifCloseFile(gif, &error);
}

TEST_F(GifAccumulatorTest, FailuresLeaveNoTemporaryFiles) {
    std::vector<BYTE> idx = Indices(2, 2, 0);
    {
        // Destroyed mid-export, without an end of stream.
        GifAccumulator acc;
        ASSERT_EQ(acc.Begin(2, 2), S_OK);
        acc.AddFrame(100, idx.data(), 2, nullptr, 0);
        acc.AddFrame(100, idx.data(), 2, nullptr, 0);
        EXPECT_EQ(FolderNames(acc).size(), 2u);
    }
    EXPECT_TRUE(TempNames().empty());
    {
        // The output cannot be created.
        GifAccumulator acc;
        ASSERT_EQ(acc.Begin(2, 2), S_OK);
        acc.AddFrame(100, idx.data(), 2, nullptr, 0);
        EXPECT_TRUE(
            FAILED(acc.WriteAnimation(CStringW::FromUtf8(m_out.file("no/such/dir.gif")).GetString())));
        acc.Reset();
        EXPECT_TRUE(TempNames().empty());
    }
    {
        // No frame at all: the file is made, but an animation of nothing is a failure.
        GifAccumulator acc;
        ASSERT_EQ(acc.Begin(2, 2), S_OK);
        const std::string out = m_out.file("empty.gif");
        EXPECT_EQ(acc.WriteAnimation(CStringW::FromUtf8(out).GetString()), E_FAIL);
        EXPECT_TRUE(fs::exists(out));
        acc.Reset();
        EXPECT_TRUE(TempNames().empty());
    }
}

TEST_F(GifAccumulatorTest, NothingWrittenWithoutBegin) {
    std::vector<BYTE> idx = Indices(2, 2, 0);
    GifAccumulator acc;
    EXPECT_EQ(acc.AddFrame(100, idx.data(), 2, nullptr, 0), E_UNEXPECTED);
    EXPECT_TRUE(acc.Records().empty());
    // A folder name that does not fit keeps the accumulator inactive.
    setenv("TMPDIR", (m_tmp.path() + "/" + std::string(1100, 'x')).c_str(), 1);
    EXPECT_TRUE(FAILED(acc.Begin(2, 2)));
    EXPECT_EQ(acc.AddFrame(100, idx.data(), 2, nullptr, 0), E_UNEXPECTED);
    setenv("TMPDIR", m_tmp.path().c_str(), 1);
    EXPECT_TRUE(FAILED(acc.Begin(0, 2)));
    EXPECT_FALSE(acc.IsActive());
    EXPECT_TRUE(TempNames().empty());
}

TEST_F(GifAccumulatorTest, AStaleFileOfAPredictableNameInTheTemporaryFolderIsNoMatter) {
    std::vector<BYTE> idx = Indices(2, 2, 0);
    std::string next;
    {
        GifAccumulator probe;
        ASSERT_EQ(probe.Begin(2, 2), S_OK);
        const std::string stem = Utf8(probe.Stem());
        const int n = std::stoi(stem.substr(stem.rfind('-', stem.size() - 2) + 1));
        next = "gifac-" + std::to_string(getpid()) + "-" + std::to_string(n + 1) + "-";
    }
    // The next export's first frame name, planted in the shared folder: a stale file and a link.
    const std::string target = m_out.file("victim");
    { std::ofstream(target) << "keep"; }
    ASSERT_EQ(symlink(target.c_str(), (m_tmp.path() + "/" + next + "1.gif").c_str()), 0);
    { std::ofstream(m_tmp.path() + "/" + next + "2.gif") << "stale"; }
    GifAccumulator acc;
    ASSERT_EQ(acc.Begin(2, 2), S_OK);
    ASSERT_EQ(Utf8(acc.Stem()), next);
    EXPECT_EQ(acc.AddFrame(100, idx.data(), 2, GifPaletteCopy(), kGifFixedPaletteCount), S_OK);
    EXPECT_EQ(acc.AddFrame(100, idx.data(), 2, GifPaletteCopy(), kGifFixedPaletteCount), S_OK);
    const std::string out = m_out.file("anim.gif");
    EXPECT_EQ(acc.WriteAnimation(CStringW::FromUtf8(out).GetString()), S_OK);
    acc.Reset();
    EXPECT_EQ(ReadWholeFile(target), "keep");
    EXPECT_EQ(ReadWholeFile(m_tmp.path() + "/" + next + "2.gif"), "stale");
    EXPECT_EQ(TempNames(), (std::vector<std::string>{next + "1.gif", next + "2.gif"}));
}

TEST_F(GifAccumulatorTest, ThePrivateFolderIsTheOwnersOnly) {
    GifAccumulator acc;
    ASSERT_EQ(acc.Begin(2, 2), S_OK);
    struct stat st {};
    ASSERT_EQ(lstat(Utf8(acc.Folder()).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}

TEST_F(GifAccumulatorTest, ATemporaryFolderThatCannotTakeTheFolderIsReported) {
    struct Case {
        const char* name;
        std::string tmpdir;
        HRESULT hr;
    } cases[] = {
        {"missing", m_tmp.path() + "/no/such/folder/", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {"a file", m_out.file("plain-file") + "/", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
    };
    { std::ofstream(m_out.file("plain-file")) << "x"; }
    std::vector<BYTE> idx = Indices(2, 2, 0);
    for (const Case& c : cases) {
        setenv("TMPDIR", c.tmpdir.c_str(), 1);
        GifAccumulator acc;
        EXPECT_EQ(acc.Begin(2, 2), c.hr) << c.name;
        EXPECT_FALSE(acc.IsActive()) << c.name;
        EXPECT_EQ(acc.AddFrame(100, idx.data(), 2, nullptr, 0), E_UNEXPECTED) << c.name;
        // The end of the export says why its frames are missing.
        EXPECT_EQ(acc.WriteAnimation(CStringW::FromUtf8(m_out.file("x.gif")).GetString()), c.hr) << c.name;
        acc.Reset();
    }
    setenv("TMPDIR", m_tmp.path().c_str(), 1);
    EXPECT_TRUE(TempNames().empty());
}

} // namespace
