// Private temporary folders and ATL's temporary file: made so that nobody else can take them,
// gone on every path; and MFC's module-state switch, undone at the end of its scope.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "atl/atlfile.h"
#include "mfc/afxmessagebox.h"
#include "mfc/modulestate.h"
#include "support/scoped_tmpdir.h"
#include "win32/privatefolder.h"

namespace {

// Checks that temporary folders and files get owner-only permissions and vanish when their owner
// closes or goes out of scope, then covers the module-state switch and the message box hook.
// ScopedTmpDir supplies the temporary folder, so an empty Names() afterwards means nothing was
// left behind.
TEST(PrivateTempFolder, ModeSevenHundredInTheTemporaryFolderAndRemovedWithItsContent) {
    ScopedTmpDir tmp;
    std::string path;
    {
        // The same prefix twice, so the names have to differ by what follows it.
        PrivateTempFolder a("zembrik"), b("zembrik");
        ASSERT_TRUE(a.Created());
        ASSERT_TRUE(b.Created());
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_EQ(a.Path().rfind(tmp.path() + "/zembrik-", 0), 0u) << a.Path();
        struct stat st {};
        ASSERT_EQ(stat(a.Path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Nested content makes the removal recursive; a plain rmdir would fail on it.
        std::filesystem::create_directories(a.File("deep/er"));
        // Copied out because the folder object is gone by the time the path is checked.
        path = a.Path();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(tmp.Names().empty());
    EXPECT_EQ(TempFolderPath(), tmp.path() + "/");
}

TEST(PrivateTempFolder, AMissingParentMakesNoFolder) {
    PrivateTempFolder f("x", "/no/such/parent");
    EXPECT_FALSE(f.Created());
    EXPECT_EQ(f.Path(), "");
}

TEST(AtlTemporaryFile, ExclusiveReadableAndGoneAfterClose) {
    ScopedTmpDir tmp;
    CAtlTemporaryFile file;
    ASSERT_EQ(file.Create(), S_OK);
    EXPECT_NE(file.Path().find("/TFR-"), std::string::npos) << file.Path();
    struct stat st {};
    ASSERT_EQ(stat(file.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Not inherited by a child unless handed to one.
    EXPECT_TRUE(fcntl(file.Fd(), F_GETFD) & FD_CLOEXEC);
    const std::string text = "first line\nsecond line\n";
    ASSERT_EQ(write(file.Fd(), text.data(), text.size()), ssize_t(text.size()));
    EXPECT_EQ(file.ReadTail(1000), text);
    // The second line is 12 bytes with its newline, so the tail starts exactly after the first.
    EXPECT_EQ(file.ReadTail(12), "second line\n");
    EXPECT_EQ(file.Close(), S_OK);
    EXPECT_EQ(file.Fd(), -1);
    EXPECT_TRUE(tmp.Names().empty());
    EXPECT_EQ(file.ReadTail(10), "");
    {
        // Never closed explicitly: leaving the scope has to remove the file.
        CAtlTemporaryFile again;
        ASSERT_EQ(again.Create(), S_OK);
    }
    EXPECT_TRUE(tmp.Names().empty());
    EXPECT_TRUE(FAILED(CAtlTemporaryFile().Create(L"/no/such/folder")));
}

TEST(AfxModuleState, TheSwitchLastsForItsScope) {
    AFX_MODULE_STATE* before = AfxGetModuleState();
    {
        // The macro declares a local object whose destructor restores the previous state, so the
        // inner braces decide how long the switch lasts.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
    }
    EXPECT_EQ(AfxGetModuleState(), before);
}

// RecordText leaves the shown text here for the test to compare after the call.
std::wstring g_text;
void RecordText(const WCHAR* text, const WCHAR*, UINT type) {
    g_text = text;
    EXPECT_EQ(type, MB_OK);
}

TEST(AfxMessageBox, ShowsTheTextAndAnswersOk) {
    SetMessageBoxHook(RecordText);
    // The hook returns nothing, so IDOK comes from AfxMessageBox itself.
    EXPECT_EQ(AfxMessageBox(L"Conversion crushed."), IDOK);
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(g_text, L"Conversion crushed.");
}

} // namespace
