// Compound files through libgsf, and streams in memory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "com/comptr.h"
#include "com/storage.h"
#include "mfc/cstring.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

std::wstring wide(const std::string& s) {
    return CStringW::FromUtf8(s).GetString();
}

// Returns void because ASSERT needs that. A failed ASSERT leaves only this function, and the
// calling test goes on. Binary mode keeps the bytes as given.
void writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Passes on the error of CreateStream unchanged, so that tests can check for it, and turns a
// failed or short write into E_FAIL. The stream is released on return, before the caller commits.
HRESULT writeStream(IStorage* stg, LPCWSTR name, const std::string& bytes) {
    CComPtr<IStream> s;
    HRESULT hr = stg->CreateStream(name, STGM_WRITE | STGM_CREATE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = s->Write(bytes.data(), ULONG(bytes.size()), &written);
    return SUCCEEDED(hr) && written == bytes.size() ? S_OK : E_FAIL;
}

// An empty stream and one that cannot be opened both give "", so a caller who must tell them apart
// passes phr.
std::string readStream(IStorage* stg, LPCWSTR name, HRESULT* phr = nullptr) {
    CComPtr<IStream> s;
    HRESULT hr = stg->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s);
    if (phr) *phr = hr;
    if (FAILED(hr)) return "";
    std::string out;
    char buf[1000];
    // A read of zero bytes marks the end: 200000 bytes take 200 full reads and one empty one. The
    // count is cleared on each pass, so a Read that does not set it cannot repeat the last count.
    for (ULONG got = 0; SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got; got = 0)
        out.append(buf, got);
    return out;
}

TEST(CompoundFile, StreamsComeBackAfterACommit) {
    TempFolder dir;
    std::wstring path = wide(dir.file("two streams.stg"));
    // Compound files keep streams under 4096 bytes in a separate area of small sectors, so this
    // one and the short ones below cover both kinds of storage. The pattern runs through all 256
    // byte values, zero included.
    std::string big(200000, 'x');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    {
        // The block releases the storage, opened for exclusive use, before the file is opened
        // again below.
        CComPtr<IStorage> stg;
        ASSERT_EQ(StgCreateDocfile(path.c_str(),
                                   STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                   &stg),
                  S_OK);
        EXPECT_EQ(writeStream(stg, L"ActiveMovieGraph", "graph bytes"), S_OK);
        EXPECT_EQ(writeStream(stg, L"Big", big), S_OK);
        EXPECT_EQ(writeStream(stg, L"Empty", ""), S_OK);
        // In transacted mode the streams reach the file only with this call.
        EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    }
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
    CComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE,
                             nullptr, 0, &stg),
              S_OK);
    EXPECT_EQ(readStream(stg, L"ActiveMovieGraph"), "graph bytes");
    EXPECT_EQ(readStream(stg, L"Big"), big);
    EXPECT_EQ(readStream(stg, L"Empty"), "");
    HRESULT hr = S_OK;
    readStream(stg, L"Missing", &hr);
    EXPECT_EQ(hr, STG_E_FILENOTFOUND);
    // A storage opened for reading takes no new streams.
    EXPECT_EQ(writeStream(stg, L"New", "x"), STG_E_ACCESSDENIED);
}

TEST(CompoundFile, AnOutsideReaderSeesACompoundDocument) {
    TempFolder dir;
    std::string path = dir.file("judged.stg");
    CComPtr<IStorage> stg;
    ASSERT_EQ(
        StgCreateDocfile(wide(path).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg),
        S_OK);
    ASSERT_EQ(writeStream(stg, L"ActiveMovieGraph", "payload"), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    // The storage is still open here, so the commit itself must have put a complete document on
    // disk. The test needs the file program to be installed.
    ProgramResult r = RunProgram({"file", "-b", path});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("Composite Document File V2 Document"), std::string::npos) << r.out;
}

TEST(CompoundFile, WithoutACommitTheFileStaysAsItWas) {
    TempFolder dir;
    std::string path = dir.file("kept.stg");
    // STGM_CREATE allows this file to be replaced, but in transacted mode the replacement waits
    // for a commit, and here none comes.
    writeText(path, "the user's old file");
    {
        CComPtr<IStorage> stg;
        ASSERT_EQ(StgCreateDocfile(wide(path).c_str(),
                                   STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                   &stg),
                  S_OK);
        EXPECT_EQ(writeStream(stg, L"ActiveMovieGraph", "new"), S_OK);
    }
    EXPECT_EQ(ReadWholeFile(path), "the user's old file");
    // Nothing else was left in the folder.
    EXPECT_EQ(RunProgram({"ls", "-A", dir.path()}).out, "kept.stg\n");
}

TEST(CompoundFile, ANewFileReplacesAnOldOneOnlyWithCreate) {
    TempFolder dir;
    std::string path = dir.file("old.stg");
    writeText(path, "old");
    CComPtr<IStorage> stg;
    // The file exists and STGM_CREATE is not given, so the call must refuse it. The two refusals
    // leave stg empty for the call that succeeds.
    EXPECT_EQ(StgCreateDocfile(wide(path).c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgCreateDocfile(wide(path).c_str(), STGM_CREATE | STGM_READ, 0, &stg), STG_E_INVALIDFLAG);
    ASSERT_EQ(StgCreateDocfile(wide(path).c_str(), STGM_CREATE | STGM_READWRITE, 0, &stg), S_OK);
    EXPECT_EQ(writeStream(stg, L"s", "new"), S_OK);
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(StgIsStorageFile(wide(path).c_str()), S_OK);
}

TEST(CompoundFile, ACommitIntoAMissingFolderFails) {
    TempFolder dir;
    std::wstring path = wide(dir.file("no such folder/graph.stg"));
    CComPtr<IStorage> stg;
    // Creating succeeds although the folder is missing, because a transacted storage does not need
    // its file until the commit. That is where a caller has to look for the error.
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE, 0, &stg), S_OK);
    EXPECT_EQ(writeStream(stg, L"s", "x"), S_OK);
    EXPECT_TRUE(FAILED(stg->Commit(STGC_DEFAULT)));
}

TEST(CompoundFile, StreamNames) {
    TempFolder dir;
    CComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(wide(dir.file("names.stg")).c_str(), STGM_CREATE | STGM_READWRITE, 0, &stg),
              S_OK);
    CComPtr<IStream> s;
    // A name has 1 to 31 characters, since the format's name field holds 32 with the terminator.
    // The calls try 32, 0 and 31.
    EXPECT_EQ(stg->CreateStream(std::wstring(32, L'n').c_str(), STGM_WRITE, 0, 0, &s), STG_E_INVALIDNAME);
    EXPECT_EQ(stg->CreateStream(L"", STGM_WRITE, 0, 0, &s), STG_E_INVALIDNAME);
    EXPECT_EQ(stg->CreateStream(std::wstring(31, L'n').c_str(), STGM_WRITE, 0, 0, &s), S_OK);
    // Empties the pointer for the next call. That call has no STGM_CREATE, so the name just used
    // counts as taken.
    s.Release();
    EXPECT_EQ(stg->CreateStream(std::wstring(31, L'n').c_str(), STGM_WRITE, 0, 0, &s),
              STG_E_FILEALREADYEXISTS);
}

struct NotStorageCase {
    const char* label;
    std::string content; // empty: no file at all
    // What StgIsStorageFile answers. Opening has to fail in every case, whatever this says.
    HRESULT isStorage;
};
// Cases print as their labels.
void PrintTo(const NotStorageCase& c, std::ostream* os) {
    *os << c.label;
}

class NotAStorage : public testing::TestWithParam<NotStorageCase> {};

TEST_P(NotAStorage, IsRecognisedAndRefused) {
    const NotStorageCase& c = GetParam();
    TempFolder dir;
    std::string path = dir.file("file");
    if (!c.content.empty()) writeText(path, c.content);
    // The answer rests on the signature at the start of the file, so S_OK does not promise that
    // the file opens: the two signature cases are recognised here and still refused below.
    EXPECT_EQ(StgIsStorageFile(wide(path).c_str()), c.isStorage);
    CComPtr<IStorage> stg;
    EXPECT_TRUE(FAILED(StgOpenStorage(wide(path).c_str(), nullptr, STGM_READ, nullptr, 0, &stg)));
    EXPECT_EQ(stg.p, nullptr);
}

// The labels also become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, NotAStorage,
    testing::Values(
        NotStorageCase{"missing", "", STG_E_FILENOTFOUND},
        NotStorageCase{"plain_text", "FilterGraph\nnot a compound file\n", S_FALSE},
        NotStorageCase{"signature_only", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), S_OK},
        NotStorageCase{"signature_and_garbage",
                       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\x7F'), S_OK}),
    [](const testing::TestParamInfo<NotStorageCase>& i) { return std::string(i.param.label); });

TEST(CompoundFile, ATruncatedFileIsRefused) {
    TempFolder dir;
    std::string path = dir.file("whole.stg");
    {
        CComPtr<IStorage> stg;
        ASSERT_EQ(StgCreateDocfile(wide(path).c_str(), STGM_CREATE | STGM_READWRITE, 0, &stg), S_OK);
        ASSERT_EQ(writeStream(stg, L"Big", std::string(100000, 'b')), S_OK);
        ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    }
    // Read after the block has released the storage, so this is the finished file.
    std::string whole = ReadWholeFile(path);
    // 512 bytes is the length of the format's header alone; the other two cuts keep some of what
    // follows it.
    for (size_t keep : {size_t(512), size_t(2048), whole.size() / 2}) {
        std::string cut = dir.file("cut.stg");
        writeText(cut, whole.substr(0, keep));
        CComPtr<IStorage> stg;
        HRESULT hr = StgOpenStorage(wide(cut).c_str(), nullptr, STGM_READ, nullptr, 0, &stg);
        // A cut file may be refused on opening or may open and fail later. Either will do, as long
        // as the stream does not come back as if it were whole.
        if (SUCCEEDED(hr)) {
            HRESULT read = S_OK;
            std::string got = readStream(stg, L"Big", &read);
            EXPECT_NE(got, std::string(100000, 'b')) << keep;
        }
    }
}

TEST(MemoryStream, ReadsWritesSeeksAndClones) {
    CComPtr<IStream> s;
    // With a null handle the function allocates the memory itself, and TRUE has it freed with the
    // last reference to the stream.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ULONG n = 0;
    EXPECT_EQ(s->Write("abcdef", 6, &n), S_OK);
    EXPECT_EQ(n, 6u);
    LARGE_INTEGER to;
    to.QuadPart = 2;
    ULARGE_INTEGER at;
    EXPECT_EQ(s->Seek(to, STREAM_SEEK_SET, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 2u);
    CComPtr<IStream> clone;
    // The clone shares the bytes and starts at the original's position, 2, so of the 8 bytes asked
    // for it gets the remaining 4.
    ASSERT_EQ(s->Clone(&clone), S_OK);
    char buf[8] = {};
    EXPECT_EQ(clone->Read(buf, 8, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "cdef");
    // At the end Read still succeeds and reports zero bytes, so a reading loop has to test the
    // count as well as the result.
    EXPECT_EQ(clone->Read(buf, 8, &n), S_OK);
    EXPECT_EQ(n, 0u);
    to.QuadPart = -1;
    // A position before the start is refused.
    EXPECT_EQ(s->Seek(to, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    STATSTG st = {};
    // Without the name there is no string for the caller to free.
    EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 6u);
}

} // namespace
