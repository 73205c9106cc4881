// The platform's basic pieces that everything else leans on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "com/comptr.h"
#include "dxerr/dxerr.h"
#include "mfc/cstring.h"
#include "win32/files.h"
#include "win32/guid.h"
#include "win32/messagebox.h"

// Checks the base layer one piece at a time: error codes and their names, GUID text, the CStringW
// class, the temporary path, message boxes, object creation and the COM smart pointer. The tests
// do not depend on one another, but some change state of the whole process, namely the TMPDIR
// variable and the message box hook, and put it back before they end.
TEST(Hresult, WindowsValuesAndNames) {
    // HRESULT is signed and failures are negative, so the value is cast before it is compared with
    // the unsigned literal.
    EXPECT_EQ(uint32_t(E_FAIL), 0x80004005u);
    EXPECT_EQ(uint32_t(E_UNEXPECTED), 0x8000FFFFu);
    EXPECT_EQ(uint32_t(VFW_E_NOT_CONNECTED), 0x80040209u);
    EXPECT_TRUE(FAILED(E_POINTER));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_STREQ(DXGetErrorString9W(VFW_E_TYPE_NOT_ACCEPTED), L"VFW_E_TYPE_NOT_ACCEPTED");
    EXPECT_STREQ(DXGetErrorString9W(S_OK), L"S_OK");
    EXPECT_STREQ(DXGetErrorString9W(HRESULT(0x80049999)), L"Unknown");
}

TEST(Guid, TextRoundTrip) {
    constexpr GUID kId = {0x576F7893, 0xBDF6, 0x48C4, {0x87, 0x5F, 0xAE, 0x7B, 0x81, 0x83, 0x45, 0x67}};
    EXPECT_EQ(GuidToString(kId), L"{576F7893-BDF6-48C4-875F-AE7B81834567}");
    GUID g;
    // Braces are optional and lower case is accepted, but a short text or a wrong separator is
    // refused, as the two cases below show.
    EXPECT_TRUE(GuidFromString(L"576f7893-bdf6-48c4-875f-ae7b81834567", &g));
    EXPECT_EQ(g, kId);
    EXPECT_FALSE(GuidFromString(L"576f7893-bdf6-48c4-875f", &g));
    EXPECT_FALSE(GuidFromString(L"{576f7893xbdf6-48c4-875f-ae7b81834567}", &g));
}

TEST(CStringW, IsOnePointerWideAndCopiesShareUntilWritten) {
    static_assert(sizeof(CStringW) == sizeof(void*));
    CStringW a(L"profile.prx");
    CStringW b = a;
    // The same address means that both strings share one buffer until one of them is changed.
    EXPECT_EQ(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b));
    // Writing gives b a buffer of its own first; without that, a would change too.
    b += L".bak";
    EXPECT_STREQ(a, L"profile.prx");
    EXPECT_STREQ(b, L"profile.prx.bak");
    EXPECT_TRUE(CStringW().IsEmpty());
    EXPECT_EQ(CStringW(L"ABC").CompareNoCase(L"abc"), 0);
    CStringW f;
    f.Format(L"%ls-%d", L"x", 5);
    EXPECT_STREQ(f, L"x-5");
    // The literals are split because a hex escape takes every hex digit that follows, and the
    // letters a and b are hex digits.
    EXPECT_EQ(CStringW(L"aéb€").ToUtf8(), "a\xC3\xA9"
                                          "b\xE2\x82\xAC");
    EXPECT_STREQ(CStringW::FromUtf8("a\xC3\xA9"
                                    "b\xE2\x82\xAC"),
                 L"aéb€");
    // The invalid byte becomes one U+FFFD and decoding goes on with the next byte.
    EXPECT_STREQ(CStringW::FromUtf8("\xFF"
                                    "a"),
                 L"\xFFFD"
                 L"a");
}

TEST(CStringW, ComparesWithAPlainTextOnEitherSide) {
    const CStringW clip(L"clip.avi");
    EXPECT_TRUE(clip == L"clip.avi");
    EXPECT_TRUE(L"clip.avi" == clip);
    EXPECT_FALSE(clip != L"clip.avi");
    EXPECT_FALSE(L"clip.avi" != clip);
    EXPECT_TRUE(clip != L"Clip.avi");
    EXPECT_TRUE(L"clip.av" != clip);
}

// A host writes its formats as for Windows, where %s in a wide format takes wide text.
TEST(CStringW, FormatsReadAsOnWindows) {
    const wchar_t* wide = L"cl\u00e9p";
    const char* narrow = "abc";
    CStringW f;
    // The wide text has 4 characters: %-6s pads it with two spaces on the right and %.2s cuts it
    // to "cl".
    f.Format(L"%s|%ls|%ws|%-6s|%.2s", wide, wide, wide, wide, wide);
    EXPECT_STREQ(f, L"cl\u00e9p|cl\u00e9p|cl\u00e9p|cl\u00e9p  |cl");
    // In a wide format a capital S or C, or the prefix h, asks for narrow text.
    f.Format(L"%S|%hs|%hS|%C|%hc", narrow, narrow, narrow, 'x', 'y');
    EXPECT_STREQ(f, L"abc|abc|abc|x|y");
    f.Format(L"%c%lc", wint_t(L'\u00e9'), wint_t(L'\u00e9'));
    EXPECT_STREQ(f, L"\u00e9\u00e9");
    // -1 shifted by 40 bits is -1099511627776, which needs the full 64 bits of %I64d.
    f.Format(L"%I64d %I32d %Iu %lld %i%%", int64_t(-1) << 40, 7, size_t(9), 3ll, 50);
    EXPECT_STREQ(f, L"-1099511627776 7 9 3 50%");
}

TEST(CStringW, CopiesAcrossThreadsStayIntact) {
    CStringW shared(L"a shared text that many threads copy");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Every round copies the shared text and appends to the copy, so eight threads keep
            // taking and dropping references to one buffer while they split off their own.
            for (int i = 0; i < 10000; ++i) {
                CStringW c = shared;
                c += L"!";
                ASSERT_EQ(c.GetLength(), shared.GetLength() + 1);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_STREQ(shared, L"a shared text that many threads copy");
}

TEST(TempPath, FollowsTmpdirWithTrailingSeparator) {
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp", 1);
    WCHAR buf[MAX_PATH];
    // Nine characters with the added separator, without the terminating null.
    EXPECT_EQ(GetTempPathW(MAX_PATH, buf), 9u);
    EXPECT_STREQ(buf, L"/var/tmp/");
    unsetenv("TMPDIR");
    GetTempPathW(MAX_PATH, buf);
    EXPECT_STREQ(buf, L"/tmp/");
    // The size needed counts the terminator: five characters of "/tmp/" and one more. A successful
    // call does not count it.
    EXPECT_EQ(GetTempPathW(3, buf), 6u); // too small: the size needed
    // If the variable was not set before, the unsetenv above has already restored that.
    if (old) setenv("TMPDIR", saved.c_str(), 1);
}

namespace {
// Globals, because the hook is a plain function and has no other place to record its calls.
int g_boxes = 0;
std::wstring g_text, g_caption;
void countBox(const WCHAR* text, const WCHAR* caption, UINT) {
    ++g_boxes;
    g_text = text;
    g_caption = caption;
}
} // namespace

TEST(MessageBox, AnswersAtOnceThroughTheHook) {
    g_boxes = 0;
    SetMessageBoxHook(countBox);
    EXPECT_EQ(MessageBoxW(nullptr, L"Conversion crushed.", L"Error", MB_OK), IDOK);
    // Without a hook the box is still answered with IDOK, and the count of 1 below shows that the
    // old hook is no longer called.
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, L"unseen", L"Error", MB_OK), IDOK);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_text, L"Conversion crushed.");
    EXPECT_EQ(g_caption, L"Error");
}

TEST(CoCreateInstance, UnknownClassIsNotRegistered) {
    constexpr GUID kNone = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Starts as a non-null value so that the reset to null on failure can be seen.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kNone, nullptr, CLSCTX_ALL, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CoCreateInstance(kNone, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

namespace {
// Starts at 1 for the test's own hold on the object. Release only counts and never deletes, so it
// can live on the stack and be inspected afterwards.
struct Counted : IUnknown {
    int refs = 1;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
};
} // namespace

TEST(CComPtr, CopiesAndMovesKeepTheCountRight) {
    Counted a, b;
    {
        CComPtr<IUnknown> p(&a), q(&b);
        EXPECT_EQ(a.refs, 2);
        q = std::move(p); // b loses its reference, a's moves over
        EXPECT_EQ(a.refs, 2);
        EXPECT_EQ(b.refs, 1);
        EXPECT_EQ(p.p, nullptr);
        CComPtr<IUnknown>& self = q;
        // A move onto itself must not drop the reference: the count stays at 2.
        q = std::move(self);
        EXPECT_EQ(a.refs, 2);
        CComPtr<IUnknown> r = q;
        EXPECT_EQ(a.refs, 3);
    }
    // Both are back at their starting 1: every reference taken in the block was given back exactly
    // once.
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(b.refs, 1);
}
