// What the WMV export does with a profile it cannot use, and where it reads a profile when the
// user's profile folder cannot be made: the failing step, its HRESULT and a reason that names the
// profile (and the folders searched, or the line where the XML reader stopped); nothing is ever
// read from outside the profile folders nor written into the current folder.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Orvantis/COrvant_WMV.h"
#include "dshow/filters/asfwriter.h"
#include "support/capture_log.h"
#include "support/host_graph.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/wmv_folders.h"
#include "wmf/wmprofiledata.h"
#include "wmf/wmsdk.h"

namespace {

// A good profile that takes its size from the record. The rows below damage it in one way, or put
// it whole where it must not be read.
const std::string kXml = ProfileXml("%IMAGE_WIDTH%", "%IMAGE_HEIGHT%");

std::wstring W(const std::string& s) {
    return CStringW::FromUtf8(s).str();
}

// Takes the characters over byte by byte, without widening, which is how the rows for UTF-8 text
// get their files.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The profile text with the first "</streamconfig>" misspelt: line 6 of the text.
std::string Mismatched() {
    std::string xml = kXml;
    // The end tag is 15 characters long. Only its first occurrence changes, so the second stream
    // stays well formed and the reader stops at the first one.
    xml.replace(xml.find("</streamconfig>"), 15, "</streamconfi>");
    return xml;
}

// One row of the table: setup prepares the folders, the export runs with the profile name, and the
// other fields say what it must return and log.
struct FaultCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::string profile; // the record's profile name
    // Puts what the case needs into the folders (the user's and the all-users' data folders).
    std::function<void(const ScopedWmvFolders&)> setup;
    HRESULT hr;
    bool openFileBad;         // the "Open File Bad" entry comes before the exception's
    std::wstring firstLine;   // the failed step's own text (empty when it has none)
    std::wstring reasonStart; // the reason line begins so ({U} and {C}: the two profile folders)
    std::wstring reasonPart;  // and holds this
    bool bait = false;        // a good profile of the name lies in the current folder, and is not read
};

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// the function returns.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Opening a pipe for reading waits until someone writes to it, so an export that opened it like a
// file would hang here instead of failing. The folder must end in a slash, because the name is
// appended directly.
void Fifo(const std::string& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    ASSERT_EQ(mkfifo((folder + name).c_str(), 0644), 0);
}

// The first line of the entry when the file could be opened but its contents were refused.
const std::wstring kLoad =
    L"In COrvant_WMV::RenderPins: pProfileManager->LoadProfileByData( str.GetBuffer(), & pProfile )";

// The rows fall into three groups. A profile that cannot be found or opened gives E_UNEXPECTED
// with the extra "Open File Bad" entry; a name that is no plain file name gives E_INVALIDARG
// without a step text; unusable contents give E_INVALIDARG with kLoad as the first line.
const FaultCase kFaults[] = {
    {"Nowhere", "missing.prx", [](const ScopedWmvFolders&) {}, E_UNEXPECTED, true, L"",
     L"the WMV profile 'missing.prx' is in neither the user's profile folder '{U}' nor the all-users profile "
     L"folder '{C}'",
     L""},
    {"EmptyCommonFolder", "wmv-any-size.prx",
     [](const ScopedWmvFolders& f) { std::filesystem::create_directories(f.CommonProfiles()); }, E_UNEXPECTED,
     true, L"", L"the WMV profile 'wmv-any-size.prx' is in neither", L"'{C}'"},
    {"NoAllUsersFolder", "p.prx",
     [](const ScopedWmvFolders& f) {
         // A plain file stands where a parent folder is needed. No user can make a folder below
         // it, not even root, so the case does not depend on permissions.
         std::ofstream(f.CommonData() + "/file") << "x";
         setenv("ORVANTIS_COMMON_APPDATA", (f.CommonData() + "/file/share").c_str(), 1);
     },
     E_UNEXPECTED, true, L"",
     L"the WMV profile 'p.prx' is in neither the user's profile folder '{U}' nor the all-users profile "
     L"folder "
     L"(none: its data folder cannot be had)",
     L"", true},
    {"NoFolderAtAll", "p.prx",
     [](const ScopedWmvFolders& f) {
         std::ofstream(f.CommonData() + "/file") << "x";
         setenv("ORVANTIS_COMMON_APPDATA", (f.CommonData() + "/file/share").c_str(), 1);
         // The user's data folder goes below the same plain file, so now neither place can be had
         // and the reason has to say so for both.
         setenv("XDG_DATA_HOME", (f.CommonData() + "/file/data").c_str(), 1);
     },
     E_UNEXPECTED, true, L"",
     L"the WMV profile 'p.prx' is in neither the user's profile folder (none: its data folder cannot be "
     L"had) nor the all-users profile folder (none: its data folder cannot be had)",
     L"", true},
    {"EmptyName", "", [](const ScopedWmvFolders&) {}, E_UNEXPECTED, true, L"",
     L"the WMV profile name is empty: name a profile file of the profile folder '{U}'", L""},
    {"ParentFolder", "../outside.prx",
     [](const ScopedWmvFolders& f) {
         // Good profiles lie one level above both profile folders. An export that followed the
         // name would succeed, so the failure shows that the name itself is refused.
         f.PutUser("../outside.prx", Utf16Le(kXml));
         f.PutCommon("../outside.prx", Utf16Le(kXml));
     },
     E_INVALIDARG, false, L"", L"the WMV profile name '../outside.prx' is no file name of the profile folder",
     L""},
    {"Subfolder", "sub/p.prx", [](const ScopedWmvFolders& f) { f.PutUser("sub/p.prx", Utf16Le(kXml)); },
     E_INVALIDARG, false, L"", L"the WMV profile name 'sub/p.prx' is no file name", L""},
    {"Backslash", "..\\p.prx", [](const ScopedWmvFolders&) {}, E_INVALIDARG, false, L"",
     L"the WMV profile name '..\\p.prx' is no file name", L""},
    {"DotDot", "..", [](const ScopedWmvFolders&) {}, E_INVALIDARG, false, L"",
     L"the WMV profile name '..' is no file name", L""},
    {"FifoInTheUsersFolder", "p.prx", [](const ScopedWmvFolders& f) { Fifo(f.UserProfiles(), "p.prx"); },
     E_UNEXPECTED, true, L"", L"the WMV profile '{U}p.prx' is not a regular file", L""},
    {"FifoInTheAllUsersFolder", "p.prx", [](const ScopedWmvFolders& f) { Fifo(f.CommonProfiles(), "p.prx"); },
     E_UNEXPECTED, true, L"", L"the WMV profile '{C}p.prx' is not a regular file", L""},
    {"FolderInTheUsersFolder", "p.prx",
     [](const ScopedWmvFolders& f) { std::filesystem::create_directories(f.UserProfiles() + "p.prx"); },
     E_UNEXPECTED, true, L"", L"the WMV profile '{U}p.prx' cannot be opened: access is denied", L""},
    {"EmptyFile", "p.prx", [](const ScopedWmvFolders& f) { f.PutUser("p.prx", {}); }, E_INVALIDARG, false,
     kLoad, L"the WMV profile '{U}p.prx' is empty", L""},
    {"Truncated", "p.prx",
     [](const ScopedWmvFolders& f) { f.PutUser("p.prx", Utf16Le(kXml.substr(0, kXml.size() / 2))); },
     E_INVALIDARG, false, kLoad, L"the WMV profile '{U}p.prx' is no profile that Windows Media can load",
     L": not well-formed XML at line 7"},
    {"Utf8", "p.prx", [](const ScopedWmvFolders& f) { f.PutUser("p.prx", Bytes(kXml)); }, E_INVALIDARG, false,
     kLoad, L"the WMV profile '{U}p.prx' is UTF-8 text: a profile is UTF-16 little-endian text", L""},
    {"Utf8WithMark", "p.prx",
     [](const ScopedWmvFolders& f) { f.PutUser("p.prx", Bytes("\xEF\xBB\xBF" + kXml)); }, E_INVALIDARG, false,
     kLoad, L"the WMV profile '{U}p.prx' is UTF-8 text", L""},
    {"MismatchedTags", "p.prx", [](const ScopedWmvFolders& f) { f.PutUser("p.prx", Utf16Le(Mismatched())); },
     E_INVALIDARG, false, kLoad, L"the WMV profile '{U}p.prx' is no profile that Windows Media can load",
     L": not well-formed XML at line 6, column 16: Opening and ending tag mismatch: streamconfig line 2 and "
     L"streamconfi"},
    {"NoStreams", "p.prx",
     [](const ScopedWmvFolders& f) { f.PutUser("p.prx", Utf16Le("<profile version=\"589824\"/>")); },
     E_INVALIDARG, false, kLoad, L"the WMV profile '{U}p.prx' is no profile that Windows Media can load",
     L": profile without streams"},
};

// Puts the real folders in place of the keys, each 3 characters long. The search starts again from
// the front after each replacement, so a folder path must not itself contain a key.
std::wstring Fill(std::wstring text, const ScopedWmvFolders& f) {
    for (auto [key, value] :
         {std::pair{L"{U}", W(f.UserProfiles())}, std::pair{L"{C}", W(f.CommonProfiles())}})
        for (size_t at = text.find(key); at != std::wstring::npos; at = text.find(key))
            text.replace(at, 3, value);
    return text;
}

class WmvProfileFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(WmvProfileFaults, FailWithAReasonThatNamesTheProfile) {
    const FaultCase& c = GetParam();
    ScopedWmvFolders folders;
    c.setup(folders);
    TempFolder here, out;
    // The working folder is an empty one of the test's own, so that a stray relative path shows up
    // in the listing below. The guard is declared after the folder and is therefore destroyed
    // before it.
    ScopedCurrentFolder cwd(here.path());
    // A profile folder that cannot be had is an empty string, and empty plus "p.prx" is a path
    // relative to the current folder. The bait would make such a read succeed.
    if (c.bait) WriteBytes(here.file(c.profile), Utf16Le(kXml));
    HostGraph host(false);
    ExportSettings s{};
    s.m_nExportType = ORVANTIS_EXPORT_WMV;
    s.m_strOutFileName = CStringW::FromUtf8(out.file("x.wmv"));
    s.m_strWMVProfile = CStringW::FromUtf8(c.profile);
    s.m_nOutX = s.m_nOutY = 32;
    ScopedCaptureLog capture;
    EXPECT_EQ(host.Export(s), c.hr);

    std::vector<LogEntry> errors = ErrorEntries(capture.log);
    // Stops here on a wrong count, since the lines below use the first and the last entry.
    ASSERT_EQ(errors.size(), c.openFileBad ? 2u : 1u);
    if (c.openFileBad) {
        EXPECT_EQ(errors[0].text, L"COrvant_WMV::RenderPins Open File Bad");
    }
    // The step's text, the reason, the HRESULT.
    const std::wstring& text = errors.back().text;
    // Rows without a step text begin directly with the reason, so nothing is cut off for them.
    const std::wstring head = c.firstLine.empty() ? L"" : c.firstLine + L"\r\n";
    ASSERT_EQ(text.rfind(head, 0), 0u) << CStringW(text.c_str()).ToUtf8();
    const size_t hrAt = text.find(L"\r\nHRESULT: ");
    ASSERT_NE(hrAt, std::wstring::npos);
    // What lies between the step's text and the HRESULT line is the reason, and the two checks
    // below look at nothing else.
    const std::wstring reason = text.substr(head.size(), hrAt - head.size());
    EXPECT_EQ(reason.rfind(Fill(c.reasonStart, folders), 0), 0u) << CStringW(reason.c_str()).ToUtf8();
    // An empty reasonPart is found at position 0, so rows that leave it empty pass this check.
    EXPECT_NE(reason.find(Fill(c.reasonPart, folders)), std::wstring::npos)
        << CStringW(reason.c_str()).ToUtf8();

    // Nothing was copied out of or into the wrong place, and nothing was written here.
    std::vector<std::string> hereNames;
    for (const auto& e : std::filesystem::directory_iterator(here.path()))
        hereNames.push_back(e.path().filename().string());
    // Exactly the bait or nothing: a file that the export left here would lengthen the list.
    EXPECT_EQ(hereNames, c.bait ? std::vector<std::string>{c.profile} : std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(folders.UserProfiles() + "outside.prx"));
    EXPECT_FALSE(std::filesystem::exists(folders.UserProfiles() + "p.prx") && c.bait);
    // Some rows never get a user's profile folder, and iterating over a missing one would throw.
    if (std::filesystem::exists(folders.UserProfiles())) {
        for (const auto& e : std::filesystem::directory_iterator(folders.UserProfiles())) {
            // Whatever step failed, no file with this mark in its name may remain beside the
            // user's profiles.
            EXPECT_EQ(e.path().filename().string().find(".copy-"), std::string::npos) << e.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WmvProfileFaults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// Where the user's profile folder cannot be made, the all-users profile is read where it lies.
struct NoUserFolderCase {
    const char* name;
    // Makes the user's folder impossible; false when this machine cannot (root writes anywhere).
    std::function<bool(const TempFolder&, std::vector<std::shared_ptr<void>>*)> setup;
    bool copyTried; // the user's folder is there (read-only), so the copy is tried
};

// Files written while it lives end at the given size (a longer write fails, SIGXFSZ ignored).
class FileSizeLimit {
  public:
    // The signal is ignored in the initializer, before the body lowers the limit. From then on a
    // write that is too long returns an error; with the default handling it would end the process.
    explicit FileSizeLimit(rlim_t bytes) : m_oldHandler(signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit changes. A process without privileges can raise that again up to the
        // hard limit, which the destructor relies on.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The reverse of the constructor: the limit is lifted first, so there is no moment when it
        // applies while the signal could end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }

  private:
    void (*m_oldHandler)(int);
    rlimit m_old{};
};

const NoUserFolderCase kNoUserFolder[] = {
    {"DataHomeIsAFile",
     [](const TempFolder& t, std::vector<std::shared_ptr<void>>* env) {
         std::ofstream(t.file("file")) << "x";
         env->push_back(std::make_shared<ScopedEnv>("XDG_DATA_HOME", t.file("file")));
         return true;
     },
     false},
    {"NeitherDataHomeNorHome",
     [](const TempFolder&, std::vector<std::shared_ptr<void>>* env) {
         env->push_back(std::make_shared<ScopedEnv>("XDG_DATA_HOME", std::nullopt));
         // HOME has to go as well, because the data folder falls back to a path below it when
         // XDG_DATA_HOME is not set.
         env->push_back(std::make_shared<ScopedEnv>("HOME", std::nullopt));
         return true;
     },
     false},
    {"TorvelIsAFile",
     [](const TempFolder& t, std::vector<std::shared_ptr<void>>* env) {
         // Here the data folder itself is usable, but its first level is blocked by a plain file
         // of that name.
         std::ofstream(t.file("Torvel")) << "x";
         env->push_back(std::make_shared<ScopedEnv>("XDG_DATA_HOME", t.path()));
         return true;
     },
     false},
    // Root writes into a read-only folder, but not past the file-size limit.
    {"CopyCannotBeWritten",
     [](const TempFolder& t, std::vector<std::shared_ptr<void>>* env) {
         env->push_back(std::make_shared<ScopedEnv>("XDG_DATA_HOME", t.path()));
         // 64 bytes hold 32 UTF-16 characters, less than the profile text, so the copy begins and
         // then breaks off. The limit applies to the whole process, not just to the copy.
         env->push_back(std::make_shared<FileSizeLimit>(64));
         return true;
     },
     true},
    {"ReadOnlyProfileFolder",
     [](const TempFolder& t, std::vector<std::shared_ptr<void>>* env) {
         std::filesystem::create_directories(t.file("Torvel/WMVConfig"));
         // Mode 0555 allows listing and entering but no new files. The folder must be made first,
         // as nothing can be added afterwards.
         chmod(t.file("Torvel/WMVConfig").c_str(), 0555);
         env->push_back(std::make_shared<ScopedEnv>("XDG_DATA_HOME", t.path()));
         // Root is not bound by the permission bits, so for root the case is reported as
         // impossible and skipped.
         return geteuid() != 0;
     },
     true},
};

class WmvWithoutUserFolder : public testing::TestWithParam<NoUserFolderCase> {};

TEST_P(WmvWithoutUserFolder, ReadsTheAllUsersProfileWhereItLiesAndWritesNothingHere) {
    const NoUserFolderCase& c = GetParam();
    ScopedWmvFolders folders;
    // Written before setup runs, since a file-size limit set there would cut this file short too.
    // Its fixed width of 48 differs from the record's 32 and so identifies the profile in the
    // writer.
    folders.PutCommon("p.prx", Utf16Le(ProfileXml("48", "32")));
    TempFolder user, here, out;
    // Declared after the folders, so the guards are undone before the folders they refer to are
    // destroyed.
    std::vector<std::shared_ptr<void>> env;
    const bool possible = c.setup(user, &env);
    ScopedCurrentFolder cwd(here.path());
    if (!possible) {
        // GTEST_SKIP leaves the test at once, so the permission is given back here rather than at
        // the end.
        chmod(user.file("Torvel/WMVConfig").c_str(), 0755);
        GTEST_SKIP() << "a read-only folder does not stop this user";
    }
    HostGraph host(false);
    ExportSettings s{};
    s.m_nExportType = ORVANTIS_EXPORT_WMV;
    s.m_strOutFileName = CStringW::FromUtf8(out.file("x.wmv"));
    s.m_strWMVProfile = L"p.prx";
    s.m_nOutX = s.m_nOutY = 32;
    ScopedCaptureLog capture;
    EXPECT_EQ(host.Export(s), S_OK);
    // Falling back to the all-users file is not an error: the export succeeds and logs nothing but
    // traces.
    EXPECT_TRUE(ErrorEntries(capture.log).empty());
    std::vector<std::wstring> traces;
    // The class prefix, "RenderPins" and a space make 24 characters, so "Profile Not found" is
    // what remains.
    for (const LogEntry& e : capture.log.entries())
        if (e.text.rfind(L"COrvant_WMV::RenderPins Profile", 0) == 0) traces.push_back(e.text.substr(24));
    std::vector<std::wstring> expected{L"Profile Not found"};
    // The trace appears when the copy is tried, not when it succeeds: in these rows the copy fails
    // and the trace is still expected.
    if (c.copyTried) expected.push_back(L"Profile Copy");
    EXPECT_EQ(traces, expected);
    // The writer has the all-users profile.
    CComQIPtr<IConfigAsfWriter> config(host.Find(L"ASF File Writer"));
    ASSERT_TRUE(config);
    CComPtr<IWMProfile> profile;
    ASSERT_EQ(config->GetCurrentProfile(&profile), S_OK);
    CComQIPtr<IWMProfileDescription> d(profile);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Description().streams.at(1).width, 48);
    EXPECT_TRUE(std::filesystem::is_empty(here.path()));
    // No half copy is left in the user's folder either.
    if (std::filesystem::is_directory(user.file("Torvel/WMVConfig"))) {
        // A copy that broke off has to be removed again, or the next export would find it and take
        // it for the user's own profile.
        EXPECT_TRUE(std::filesystem::is_empty(user.file("Torvel/WMVConfig")));
    }
    // In rows without this folder the call simply fails, and nothing depends on its result.
    chmod(user.file("Torvel/WMVConfig").c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, WmvWithoutUserFolder, testing::ValuesIn(kNoUserFolder),
                         [](const testing::TestParamInfo<NoUserFolderCase>& info) {
                             return std::string(info.param.name);
                         });

// Folders made by another export in the meantime count as made: many at once all succeed.
TEST(WmvProfileFolder, MadeByManyAtOnceIsMadeForEach) {
    // The threads compete only while the folder is missing, so each round starts with a new parent
    // folder, and 20 rounds give the overlap more chances to occur.
    for (int round = 0; round < 20; ++round) {
        TempFolder dir;
        const CStringW path = CStringW::FromUtf8(dir.file("Torvel"));
        std::vector<std::thread> threads;
        // Atomic because the threads add to it at the same time.
        std::atomic<int> made{0};
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] { made += COrvant_WMV::EnsureDirectory(path) ? 1 : 0; });
        // The threads use path and made by reference, so they must have ended before the count is
        // read and the round's variables go away. Destroying a thread that was not joined would
        // also end the program.
        for (std::thread& t : threads)
            t.join();
        // One thread at most creates the folder, and the others find it there. Counting only the
        // creator would give 1; the expected 8 means that an existing folder is a success for
        // each.
        EXPECT_EQ(made, 8);
    }
}

} // namespace
