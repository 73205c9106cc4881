// Loading and unloading liborvantis.so in a child process: the order of start-up and shut-down,
// the one log object, and the failure box when the log cannot be created.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "lifecycle/lifecycle.h"
#include "mfc/cstring.h"
#include "orvantis/orvantis.h"
#include "velisk/velisk.h"
#include "win32/messagebox.h"

namespace {

// Opened in the child only, after the fork. The observer and the box hook are plain functions
// without a context argument, so they reach the file through this global, which must be open
// before either is installed.
FILE* g_events = nullptr;
void recordEvent(const char* e) {
    std::fprintf(g_events, "%s\n", e);
}
// Writes the caption ahead of the text, the reverse of the argument order; a plain OK box has type
// 0.
void recordBox(const WCHAR* text, const WCHAR* caption, UINT type) {
    std::fprintf(g_events, "box:%s|%s|%u\n", CStringW(caption).ToUtf8().c_str(),
                 CStringW(text).ToUtf8().c_str(), type);
}

// The host's own log, attached through QV_AttachExternalLog.
struct HostLog : ILog {
    // The object is a static in the child, so there is nothing to free.
    void Release() override {}
    LONG AttachExternalLog(void*) override { return S_OK; }
    void Write(int level, const char* text, const char*, int) override {
        std::fprintf(g_events, "host:%d:%s\n", level, text);
    }
    // Wide entries leave no line among the events; the begin trace arrives through Write.
    void WriteW(int, const wchar_t*, const char*, int) override {}
};

// A file that does not exist gives an empty list, which is how a log that was never created shows
// up in the result.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

struct LoadResult {
    // The raw value from waitpid; it takes WIFEXITED and WEXITSTATUS to read it.
    int status;
    std::vector<std::string> events;
    std::vector<std::string> log;
    std::string stderrText;
};

// Loads and unloads the library in a child with the given environment settings.
LoadResult loadAndUnload(bool failLog) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/orvantis-load-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    std::string events = std::string(dir) + "/events", log = std::string(dir) + "/log",
                err = std::string(dir) + "/stderr";
    // The child keeps the environment changes, the hooks and a possible crash during loading out
    // of the test process; a crash is seen as a status for which WIFEXITED is false.
    pid_t pid = fork();
    if (pid == 0) {
        setenv("ORVANTIS_LOG", log.c_str(), 1);
        if (failLog) setenv("ORVANTIS_LOG_FAIL", "1", 1);
        freopen(err.c_str(), "w", stderr);
        g_events = std::fopen(events.c_str(), "w");
        // Both hooks go in before dlopen, because the library's global objects are built during
        // that call and their events would otherwise be lost.
        Platform_SetLifecycleObserver(recordEvent);
        SetMessageBoxHook(recordBox);
        void* lib = dlopen(ORVANTIS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        // The exit codes tell the failing step: 3 for loading, 5 for a name not found, 4 for
        // unloading. _exit skips the exit handlers the child inherited from the test runner, but
        // it also flushes no stream, hence the explicit close and flush at the end.
        if (!lib) _exit(3);
        std::fprintf(g_events, "loaded\n");
        auto attach = reinterpret_cast<LONG (*)(void*)>(dlsym(lib, "QV_AttachExternalLog"));
        auto create = reinterpret_cast<COrvant* (*)(ExportSettings*)>(dlsym(lib, "QV_CreateExportObject"));
        if (!attach || !create) _exit(5);
        static HostLog host;
        std::fprintf(g_events, "attach:%s\n", attach(&host) == S_OK ? "ok" : "failed");
        create(nullptr); // writes its begin trace
        attach(nullptr);
        if (dlclose(lib) != 0) _exit(4);
        // Written after dlclose returns, so shut-down events listed ahead of it are known to have
        // run inside that call.
        std::fprintf(g_events, "unloaded\n");
        std::fclose(g_events);
        std::fflush(stderr);
        _exit(0);
    }
    int status = 0;
    // The files are read only after the child has ended, when they are complete.
    waitpid(pid, &status, 0);
    LoadResult r{status, lines(events), lines(log), {}};
    std::ifstream e(err);
    std::stringstream ss;
    ss << e.rdbuf();
    r.stderrText = ss.str();
    std::remove(events.c_str());
    std::remove(log.c_str());
    std::remove(err.c_str());
    // rmdir removes only an empty folder, so the three files go first.
    rmdir(dir);
    return r;
}

} // namespace

TEST(LibraryStartup, LoadsAndUnloadsInOrderWithOneLog) {
    LoadResult r = loadAndUnload(false);
    ASSERT_TRUE(WIFEXITED(r.status));
    ASSERT_EQ(WEXITSTATUS(r.status), 0);
    // Shut-down mirrors start-up: the module state is first in and last out, and the log made by
    // Velisk_Create is released between the palette and the window module. InitInstance stands
    // before "loaded", so it runs within dlopen, and ExitInstance runs before the first global is
    // destroyed.
    const std::vector<std::string> expected = {"AfxModuleState+", "CAtlBaseModule+",
                                               "CWinApp+",        "CAtlWinModule+",
                                               "Velisk_Create",   "GifFixedPalette+",
                                               "InitInstance",    "loaded",
                                               "attach:ok",       "host:0:QV_CreateExportObject Beg",
                                               "ExitInstance",    "GifFixedPalette-",
                                               "ILog::Release",   "CAtlWinModule-",
                                               "CWinApp-",        "CAtlBaseModule-",
                                               "AfxModuleState-", "unloaded"};
    EXPECT_EQ(r.events, expected);
    EXPECT_EQ(r.stderrText.find("Unable to create log"), std::string::npos);
    // The begin trace reaches the host's log and the library's own file, and it is the only line
    // in that file.
    ASSERT_EQ(r.log.size(), 1u);
    // The line number inside Orvantis.cpp is free to change: whatever follows the last colon is
    // copied from the entry itself, and the rest has to match exactly.
    EXPECT_EQ(r.log[0], "Orvantis 0 QV_CreateExportObject Beg (.\\Orvantis.cpp:" +
                            r.log[0].substr(r.log[0].rfind(':') + 1));
}

TEST(LibraryStartup, FailedLogShowsBoxOnceAndStillLoads) {
    LoadResult r = loadAndUnload(true);
    ASSERT_TRUE(WIFEXITED(r.status));
    ASSERT_EQ(WEXITSTATUS(r.status), 0);
    int boxes = 0;
    for (const std::string& e : r.events)
        if (e.rfind("box:", 0) == 0) {
            ++boxes;
            EXPECT_EQ(e, "box:System error|Unable to create log. Check your rights with your system "
                         "administrator.|0");
        }
    EXPECT_EQ(boxes, 1);
    // No log object: nothing is released at unload.
    for (const std::string& e : r.events)
        EXPECT_NE(e, "ILog::Release");
    EXPECT_NE(std::find(r.events.begin(), r.events.end(), "InitInstance"), r.events.end());
    // Without a log object there is nothing to attach the host's log to, and the call reports that
    // instead of crashing.
    EXPECT_NE(std::find(r.events.begin(), r.events.end(), "attach:failed"), r.events.end());
    EXPECT_TRUE(r.log.empty());
    // The message goes to the error stream as well, with the caption in brackets, even though a
    // hook takes the box.
    EXPECT_NE(r.stderrText.find("[System error] Unable to create log."), std::string::npos);
}
