// The shell's application-data folders on Linux, and the file calls of the WMV profile's road:
// attributes, one-level folders, copies, and reading through a file handle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "mfc/cstring.h"
#include "support/temp_folder.h"
#include "win32/fileio.h"
#include "win32/shellfolders.h"

namespace {

std::wstring W(const std::string& s) {
    return CStringW::FromUtf8(s).str();
}

// Sets or clears environment variables for the life of the object.
class ScopedVar {
  public:
    // The old value is copied before the change, because the pointer from getenv may not survive a
    // later setenv. A null value means unset, which differs from setting an empty string.
    ScopedVar(const char* name, const char* value) : m_name(name) {
        // m_had separates a variable that was set to an empty string from one that was not set at
        // all; m_old is empty in both cases.
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects in one scope are destroyed in reverse order, so nested changes of the same variable
    // unwind to the value before the first.
    ~ScopedVar() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// The buffer starts zeroed, so a call that fails without writing to it gives an empty string. The
// result code goes out through phr, which must not be null.
std::wstring Folder(int csidl, HRESULT* phr) {
    WCHAR path[MAX_PATH] = {};
    *phr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

TEST(ShellFolders, UserDataFollowsXdgThenHome) {
    TempFolder dir;
    HRESULT hr;
    {
        // The value ends in a slash, and the expected path does not: the call has to trim it.
        ScopedVar xdg("XDG_DATA_HOME", (dir.path() + "/xdg/").c_str());
        // The folder is made beforehand because the call below does not carry CSIDL_FLAG_CREATE.
        std::filesystem::create_directories(dir.path() + "/xdg");
        EXPECT_EQ(Folder(CSIDL_APPDATA, &hr), W(dir.path() + "/xdg"));
        EXPECT_EQ(hr, S_OK);
    }
    // XDG_DATA_HOME must be absent here, or it would win over HOME and the fallback to
    // .local/share would not be reached.
    ScopedVar xdg("XDG_DATA_HOME", nullptr);
    ScopedVar home("HOME", dir.path().c_str());
    // Missing: only CSIDL_FLAG_CREATE makes it, with the levels above it.
    EXPECT_EQ(Folder(CSIDL_APPDATA, &hr), L"");
    EXPECT_EQ(hr, E_FAIL);
    // The flag is combined with the folder number in one argument, so the call has to separate the
    // two before choosing a folder.
    EXPECT_EQ(Folder(CSIDL_APPDATA | CSIDL_FLAG_CREATE, &hr), W(dir.path() + "/.local/share"));
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/.local/share"));
}

TEST(ShellFolders, CommonDataIsTheInstalledFolderUnlessTheEnvironmentNamesOne) {
    TempFolder dir;
    HRESULT hr;
    {
        ScopedVar common("ORVANTIS_COMMON_APPDATA", dir.path().c_str());
        EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA, &hr), W(dir.path()));
        EXPECT_EQ(hr, S_OK);
    }
    ScopedVar common("ORVANTIS_COMMON_APPDATA", nullptr);
    // From the build tree: the share/ folder the build fills beside the libraries.
    EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA, &hr), W(std::string(ORVANTIS_BUILD_DIR) + "/share"));
    EXPECT_EQ(hr, S_OK);
    // A folder number the call does not support gives E_INVALIDARG, while a known folder that is
    // missing gave E_FAIL in the test above.
    EXPECT_EQ(Folder(0x0026, &hr), L"");
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST(FileCalls, AttributesFoldersAndCopies) {
    TempFolder dir;
    const std::wstring folder = W(dir.file("one")), file = W(dir.file("one/a.txt"));
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    // This has to run while "one" is still missing: the call must fail rather than create the
    // parent as well.
    EXPECT_FALSE(CreateDirectoryW(W(dir.file("one/two")).c_str(), nullptr)); // one level only
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // The second creation fails with a code of its own, so a caller can tell a folder that is
    // already there from a real failure.
    EXPECT_FALSE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next call looks at it.
    std::ofstream(dir.file("one/a.txt")) << "first";
    EXPECT_EQ(GetFileAttributesW(file.c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));

    const std::wstring copy = W(dir.file("one/b.txt"));
    // The last argument is "fail if the target exists"; TRUE succeeds here only because b.txt is
    // not there yet.
    ASSERT_TRUE(CopyFileW(file.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(ReadWholeFile(dir.file("one/b.txt")), "first");
    // New content in the source makes the later copies distinguishable: b.txt may read "second"
    // only after the overwriting copy with FALSE.
    std::ofstream(dir.file("one/a.txt")) << "second";
    EXPECT_FALSE(CopyFileW(file.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    ASSERT_TRUE(CopyFileW(file.c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(ReadWholeFile(dir.file("one/b.txt")), "second");
    // A missing source must be noticed before the target is touched, or the existing b.txt would
    // be emptied or lost.
    EXPECT_FALSE(CopyFileW(W(dir.file("none.txt")).c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(ReadWholeFile(dir.file("one/b.txt")), "second");
    // No half copies are left beside the target.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.file("one")))
        entries += e.is_regular_file();
    // The two files are a.txt and b.txt; a leftover temporary file from any of the copies would
    // raise the count.
    EXPECT_EQ(entries, 2);
}

TEST(FileCalls, AFileHandleReadsSizesAndCloses) {
    TempFolder dir;
    std::ofstream(dir.file("p.bin"), std::ios::binary) << std::string("0123456789");
    HANDLE h = CreateFileW(W(dir.file("p.bin")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The start value of 7 shows that the call really writes the high part, even when it is zero.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 10u);
    EXPECT_EQ(high, 0u);
    char buf[16] = {};
    DWORD read = 0;
    // Asking for 16 bytes of a 10-byte file succeeds with a count of 10. The next read, at the end
    // of the file, also succeeds and gives 0, so the count and not the return value marks the end.
    ASSERT_TRUE(ReadFile(h, buf, 16, &read, nullptr));
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(std::string(buf, read), "0123456789");
    ASSERT_TRUE(ReadFile(h, buf, 16, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(h));
    // A closed handle is refused by a second close and by a read, rather than reaching the old
    // file.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_FALSE(ReadFile(h, buf, 1, &read, nullptr));

    // A folder or nothing at all opens as no file.
    EXPECT_EQ(
        CreateFileW(W(dir.path()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileW(W(dir.file("none")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(FileCalls, ASizeBeyondThirtyTwoBitsShowsInItsHighPart) {
    TempFolder dir;
    const std::string path = dir.file("big.bin");
    { std::ofstream(path, std::ios::binary); }
    // The size is 4294967301 bytes, which splits into a high part of 1 and a low part of 5.
    std::filesystem::resize_file(path, (uint64_t(1) << 32) + 5); // sparse: takes no disk space
    HANDLE h =
        CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD high = 0;
    EXPECT_EQ(GetFileSize(h, &high), 5u);
    EXPECT_EQ(high, 1u);
    // Without a place for the high part, returning 5 would pass for the whole size, so the call
    // reports failure instead.
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
    CloseHandle(h);
}

// Nothing at a path makes the opening or a copy wait, and a handle tells what it reaches.
TEST(FileCalls, AFifoOpensAtOnceAndIsNoDiskFileNorCopied) {
    TempFolder dir;
    const std::string fifo = dir.file("p.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream(dir.file("plain")) << "x";
    // The FIFO has no writer, and a plain POSIX open for reading would wait for one. The test
    // would hang here if CreateFileW opened it in blocking mode.
    const struct {
        std::string path;
        DWORD type;
    } cases[] = {{fifo, FILE_TYPE_PIPE}, {dir.file("plain"), FILE_TYPE_DISK}, {"/dev/null", FILE_TYPE_CHAR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HANDLE h =
            CreateFileW(W(c.path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileType(h), c.type);
        CloseHandle(h);
    }
    EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), DWORD(FILE_TYPE_UNKNOWN));
    // Nobody reads the FIFO: it cannot be opened for writing, and that is said at once.
    EXPECT_EQ(CreateFileW(W(fifo).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // Both modes are tried because the refusal must come from the kind of source, not from the
    // state of the target, and no empty target may be left behind.
    for (BOOL failIfExists : {TRUE, FALSE}) {
        EXPECT_FALSE(CopyFileW(W(fifo).c_str(), W(dir.file("copy")).c_str(), failIfExists));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        EXPECT_FALSE(std::filesystem::exists(dir.file("copy")));
    }
}

} // namespace
