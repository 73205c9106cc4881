// The error reports for a person: the texts and types of the two boxes, each shown on a thread of
// its own through the platform's message box, and the collection's entries in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "GenericDShow/CommonUtils/MessageBoxes.h"
#include "support/capture_log.h"
#include "win32/messagebox.h"
#include "win32/threads.h"

namespace {

// One call of the message box as the hook received it. The thread id is added by the hook, so that
// a test can tell on which thread the box was shown.
struct Box {
    std::wstring text, caption;
    UINT type;
    DWORD thread;
};

// The boxes the platform showed while the object lived.
class BoxRecorder {
  public:
    // s_self is set before the hook is installed, because Hook uses it without a null check. There
    // is one such pointer for the whole program, so two recorders must not live at the same time.
    BoxRecorder() {
        s_self = this;
        SetMessageBoxHook(&Hook);
    }
    // Undone in the opposite order: the hook goes first, then the pointer it reads. A test waits
    // for every box it starts before its recorder goes out of scope, or a late box would miss the
    // recorder.
    ~BoxRecorder() {
        SetMessageBoxHook(nullptr);
        s_self = nullptr;
    }
    // Waits until n boxes have been shown (a generous limit only against a hang).
    std::vector<Box> WaitFor(size_t n) {
        std::unique_lock<std::mutex> g(m_lock);
        // The condition is tested before sleeping, so boxes shown before this call count too. When
        // the time runs out the shorter list is returned without an error, which is why callers
        // check the size before they index.
        m_cv.wait_for(g, std::chrono::seconds(30), [&] { return m_boxes.size() >= n; });
        // A copy made under the lock, so the caller can read it while further boxes arrive. It
        // holds every box so far, not just n of them.
        return m_boxes;
    }

  private:
    // Runs on the thread that shows the box, hence the lock and the thread id taken here. It is
    // static because the platform takes a plain function pointer.
    static void Hook(const WCHAR* text, const WCHAR* caption, UINT type) {
        std::lock_guard<std::mutex> g(s_self->m_lock);
        s_self->m_boxes.push_back({text, caption, type, GetCurrentThreadId()});
        s_self->m_cv.notify_all();
    }
    static BoxRecorder* s_self;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<Box> m_boxes;
};
BoxRecorder* BoxRecorder::s_self = nullptr;

// Follows every item of the list, the last one included, so a list of one item ends with it too.
const wchar_t kSeparator[] = L"\n------------------------------------------------------\n";

} // namespace

// One row drives both tests below: the same exception is worded once for the single error box and
// once as an item of the list. file and message may be null, and both texts then show an empty
// string in their place.
struct DshBoxCase {
    const char* name;
    HRESULT hr;
    const char* file;
    int line;
    const char* message;
    const wchar_t* error;   // ShowDshException's text
    const wchar_t* warning; // the item of ShowNonCriticalErrors
};
class DshExceptionBox : public testing::TestWithParam<DshBoxCase> {};

TEST_P(DshExceptionBox, TextsOfBothBoxes) {
    const DshBoxCase& c = GetParam();
    Dsh::Exception::Generic e(c.hr, c.file, c.line, c.message);
    EXPECT_STREQ(Dsh::DshExceptionText(e), c.error);
    const std::wstring list =
        std::wstring(L"Reporting about non-critical error(s) and warning(s):\n") + c.warning + kSeparator;
    // The item's number is part of the expected warning text, so each row begins with "1): ",
    // being the only item in its list.
    EXPECT_STREQ(Dsh::NonCriticalErrorsText({e}), list.c_str());
}

TEST_P(DshExceptionBox, ShownOnAThreadOfItsOwnAsAnErrorBox) {
    const DshBoxCase& c = GetParam();
    BoxRecorder boxes;
    // The exception is a temporary that is gone at the end of this statement, while the box may
    // appear later on its thread. The text therefore has to be complete before the call returns.
    Dsh::ShowDshException(Dsh::Exception::Generic(c.hr, c.file, c.line, c.message));
    std::vector<Box> shown = boxes.WaitFor(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.error);
    EXPECT_EQ(shown[0].caption, L"DshHelper");
    EXPECT_EQ(shown[0].type, 0x10010u);
    EXPECT_NE(shown[0].thread, GetCurrentThreadId());
}

// The code is printed as a signed decimal and as eight hex digits: 0x80004005 has its top bit set,
// so it reads -2147467259, while S_FALSE reads 1(0x00000001). Only the error box adds the code's
// name, or "Unknown". The row with percent signs fails if a message or file name is ever used as a
// format string itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, DshExceptionBox,
    testing::Values(
        DshBoxCase{
            "EFailSignedAndHex", E_FAIL, ".\\Orvantis", 42, "Could not connect",
            L"DirectShow error: Could not connect\nin '.\\Orvantis'\nat 42 line\nHRESULT code = "
            L"-2147467259(0x80004005):\n\"E_FAIL\"",
            L"1): <Could not connect>\nin '.\\Orvantis'\nat 42 line\nHRESULT code = -2147467259(0x80004005)"},
        DshBoxCase{"NoFileNoMessage", E_UNEXPECTED, nullptr, 7, nullptr,
                   L"DirectShow error: \nin ''\nat 7 line\nHRESULT code = "
                   L"-2147418113(0x8000FFFF):\n\"E_UNEXPECTED\"",
                   L"1): <>\nin ''\nat 7 line\nHRESULT code = -2147418113(0x8000FFFF)"},
        DshBoxCase{"UnknownCode", HRESULT(0x80041234), "x.cpp", 1, "odd",
                   L"DirectShow error: odd\nin 'x.cpp'\nat 1 line\nHRESULT code = "
                   L"-2147216844(0x80041234):\n\"Unknown\"",
                   L"1): <odd>\nin 'x.cpp'\nat 1 line\nHRESULT code = -2147216844(0x80041234)"},
        DshBoxCase{"PercentSignsShownUnchanged", S_FALSE, "100%s.cpp", 3, "at 50% of %i %s %n",
                   L"DirectShow error: at 50% of %i %s %n\nin '100%s.cpp'\nat 3 line\nHRESULT code = "
                   L"1(0x00000001):\n\"S_FALSE\"",
                   L"1): <at 50% of %i %s %n>\nin '100%s.cpp'\nat 3 line\nHRESULT code = 1(0x00000001)"}),
    [](const testing::TestParamInfo<DshBoxCase>& i) { return std::string(i.param.name); });

TEST(ShowNonCriticalErrors, ThreeItemsNumberedInOneWarningBox) {
    // The third item carries a success code, which does not filter it out: it is listed with
    // 0(0x00000000) like the others.
    Dsh::ExceptionArray errors{Dsh::Exception::Generic(E_FAIL, "a.cpp", 1, "first"),
                               Dsh::Exception::Generic(E_POINTER, "b.cpp", 2, "second"),
                               Dsh::Exception::Generic(S_OK, "c.cpp", 3, "third")};
    BoxRecorder boxes;
    Dsh::ShowNonCriticalErrors(errors);
    std::vector<Box> shown = boxes.WaitFor(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"DshHelper");
    EXPECT_EQ(shown[0].type, 0x10030u);
    EXPECT_NE(shown[0].thread, GetCurrentThreadId());
    // Numbers count from 1 in the order of the collection, and all items share one heading and one
    // box.
    const std::wstring expected =
        std::wstring(L"Reporting about non-critical error(s) and warning(s):\n") +
        L"1): <first>\nin 'a.cpp'\nat 1 line\nHRESULT code = -2147467259(0x80004005)" + kSeparator +
        L"2): <second>\nin 'b.cpp'\nat 2 line\nHRESULT code = -2147467261(0x80004003)" + kSeparator +
        L"3): <third>\nin 'c.cpp'\nat 3 line\nHRESULT code = 0(0x00000000)" + kSeparator;
    EXPECT_EQ(shown[0].text, expected);
    // Nothing in the collection changed.
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1].m_strMessage, L"second");
}

TEST(ShowNonCriticalErrors, AnEmptyCollectionShowsNoBoxAndStartsNoThread) {
    BoxRecorder boxes;
    // Only differences from this count are compared, since earlier tests in the same process have
    // already started threads.
    const DWORD threads = GetCreatedThreadCount();
    Dsh::ShowNonCriticalErrors({});
    EXPECT_EQ(GetCreatedThreadCount(), threads);
    // A box shown afterwards is the first one the hook sees.
    Dsh::ShowMessageBoxAsync(L"after", MB_OK);
    std::vector<Box> shown = boxes.WaitFor(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"after");
    // One more thread for one box. This also rules out a thread from the empty call that was
    // merely created late.
    EXPECT_EQ(GetCreatedThreadCount(), threads + 1);
}

TEST(ShowMessageBoxAsync, TheTextIsCopiedAndEveryBoxHasItsOwnThread) {
    BoxRecorder boxes;
    {
        std::wstring text = L"100% done";
        Dsh::ShowMessageBoxAsync(text.c_str(), MB_ICONINFORMATION);
        // The new text has the same length, so it overwrites the characters in place. A box thread
        // that still read the caller's buffer would show nine '#' instead of "100% done".
        text.assign(text.size(), L'#'); // the caller's text is its own again at once
        Dsh::ShowMessageBoxAsync(L"second", MB_OK);
    }
    std::vector<Box> shown = boxes.WaitFor(2);
    ASSERT_EQ(shown.size(), 2u);
    std::vector<std::wstring> texts{shown[0].text, shown[1].text};
    // The two boxes come from two threads and may reach the hook in either order, so the texts are
    // sorted before comparing.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"100% done", L"second"}));
    EXPECT_NE(shown[0].thread, shown[1].thread);
    Dsh::ShowMessageBoxAsync(nullptr, MB_OK); // no text: an empty box, no harm
    // The first two boxes were already seen above, so the third entry can only be this one. If it
    // never came, back() would be one of the earlier texts and the comparison would fail.
    EXPECT_EQ(boxes.WaitFor(3).back().text, L"");
}

TEST(LogDshExceptions, EveryItemBecomesOneErrorEntryInOrder) {
    CaptureLog log;
    // Both messages contain a percent sign, which has to reach the log unchanged, just as in the
    // boxes.
    Dsh::ExceptionArray errors{Dsh::Exception::Generic(E_FAIL, ".\\a", 10, "50% first"),
                               Dsh::Exception::Generic(E_UNEXPECTED, ".\\b", 20, "second %s")};
    LogDshExceptions(&log, errors);
    std::vector<LogEntry> entries = log.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, 2);
    // The entry has its own layout: a "\r\n" after the message, the code in hex only, and its name
    // in single quotes.
    EXPECT_EQ(entries[0].text, L"50% first\r\nHRESULT: 0x80004005: 'E_FAIL'");
    // File and line are those stored in the exception, not the place where the log was called.
    EXPECT_EQ(entries[0].file, ".\\a");
    EXPECT_EQ(entries[0].line, 10);
    EXPECT_EQ(entries[1].text, L"second %s\r\nHRESULT: 0x8000FFFF: 'E_UNEXPECTED'");
    EXPECT_EQ(entries[1].file, ".\\b");
    EXPECT_EQ(entries[1].line, 20);
    LogDshExceptions(&log, {});
    LogDshExceptions(nullptr, errors); // no log: nothing written, no harm
    // Still the two entries from the first call, so neither the empty collection nor the null log
    // added one.
    EXPECT_EQ(log.entries().size(), 2u);
}

TEST(LogDshExceptions, AnswersToBothItsNames) {
    // Equal addresses mean that both names stand for one function, not a function and a wrapper
    // that forwards to it.
    EXPECT_EQ(&Dsh::LogDshExceptions, &::LogDshExceptions);
    CaptureLog log;
    Dsh::LogDshExceptions(&log, {Dsh::Exception::Generic(E_FAIL, ".\\a", 1, "one")});
    EXPECT_EQ(log.entries().size(), 1u);
}
