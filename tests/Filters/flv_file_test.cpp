/*
 * Drives FlvFile directly and compares what lands on disk byte for byte, reading it back with
 * ordinary streams. The fixture gives each test its own directory under /tmp; Path notes the names
 * it hands out so that TearDown can delete them. The tests cover the header, appending, failed
 * creation and names outside ASCII.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Filters/FlvFile.h"

namespace {

class FlvFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template has to be a writable array.
        char dir[] = "/tmp/orvantis-flvfile-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override {
        for (const auto& f : m_made)
            unlink(f.c_str());
        // rmdir only removes an empty directory, so the files go first. A test that creates a file
        // without asking Path for its name would leave the directory behind.
        rmdir(m_dir.c_str());
    }
    std::string Path(const std::string& name) {
        m_made.push_back(m_dir + "/" + name);
        return m_made.back();
    }
    static std::vector<uint8_t> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string m_dir;
    std::vector<std::string> m_made;
};

TEST_F(FlvFileTest, HeaderFlagsSayWhetherThereIsSound) {
    // The fifth byte holds the flags: 0x05 is audio (4) plus video (1), 0x01 is video alone. Then
    // come the header length, 9, and the zero PreviousTagSize that precedes the first tag, 13
    // bytes in all.
    const struct {
        bool hasAudio;
        std::vector<uint8_t> bytes;
    } cases[] = {{true, {0x46, 0x4C, 0x56, 0x01, 0x05, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00}},
                 {false, {0x46, 0x4C, 0x56, 0x01, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00}}};
    for (const auto& c : cases) {
        const std::string path = Path(c.hasAudio ? "with.flv" : "without.flv");
        {
            FlvFile file;
            ASSERT_EQ(file.Create(CStringW::FromUtf8(path), c.hasAudio), S_OK);
            EXPECT_TRUE(file.IsOpen());
        }
        EXPECT_EQ(Read(path), c.bytes) << "nothing delivered: the header alone";
        const auto header = FlvFileHeader(c.hasAudio);
        EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), c.bytes);
    }
}

TEST_F(FlvFileTest, AppendsBehindTheHeaderAndReplacesAnOldFile) {
    const std::string path = Path("out.flv");
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(1000, 'x');
    }
    FlvFile file;
    ASSERT_EQ(file.Create(CStringW::FromUtf8(path), true), S_OK);
    const std::vector<uint8_t> a = {1, 2, 3}, b(70000, 9);
    EXPECT_EQ(file.Append(a.data(), a.size()), S_OK);
    EXPECT_EQ(file.Append(b.data(), b.size()), S_OK);
    EXPECT_EQ(file.Append(nullptr, 0), S_OK);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Append(a.data(), a.size()), E_UNEXPECTED);

    const auto header = FlvFileHeader(true);
    std::vector<uint8_t> expected(header.begin(), header.end());
    expected.insert(expected.end(), a.begin(), a.end());
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(Read(path), expected);
}

TEST_F(FlvFileTest, CreationFailuresAreReported) {
    const struct {
        const char* name;
        std::string path;
        HRESULT hr;
    } cases[] = {
        {"missing folder", m_dir + "/no/such/folder/out.flv", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {"empty name", "", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {"a folder", m_dir, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)}};
    for (const auto& c : cases) {
        FlvFile file;
        EXPECT_EQ(file.Create(CStringW::FromUtf8(c.path), true), c.hr) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
        const uint8_t byte = 0;
        EXPECT_EQ(file.Append(&byte, 1), E_UNEXPECTED) << c.name;
    }
    // Creation must not make the missing parent folders on its way to failing.
    struct stat st;
    EXPECT_NE(stat((m_dir + "/no").c_str(), &st), 0);
}

TEST_F(FlvFileTest, WideNamesReachTheSystemAsUtf8) {
    const std::string path = Path("vid\xC3\xA9o \xE6\x97\xA5\xE6\x9C\xAC.flv");
    // The same name as in path, here as wide characters: U+00E9 becomes C3 A9 in UTF-8, U+65E5
    // becomes E6 97 A5. A wrong conversion would create some other file, and reading path would
    // give 0 bytes.
    const CStringW wide = CStringW(m_dir.c_str()) + L"/vid\u00E9o \u65E5\u672C.flv";
    FlvFile file;
    ASSERT_EQ(file.Create(wide, false), S_OK);
    file.Close();
    EXPECT_EQ(Read(path).size(), kFlvFileHeaderBytes);
}

} // namespace
