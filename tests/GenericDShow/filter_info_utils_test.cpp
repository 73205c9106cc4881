// Property pages, the module file of an in-process class, and the release of media types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GenericDShow/CommonUtils/FilterInfoUtils.h"
#include "com/propertypages.h"
#include "mfc/cstring.h"
#include "support/frame_source.h"
#include "support/test_filters.h"
#include "win32/registry.h"

namespace {

// Release returns the count left after its decrement, so pairing it with AddRef reads the count
// without changing it: with two holders AddRef makes 3 and Release returns 2. The pointer must not
// be null.
ULONG refs(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

DEFINE_GUID(kPageA, 0x7E21B0C4, 0x1D2A, 0x4B5C, 0x8E, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x01);
DEFINE_GUID(kPageB, 0x7E21B0C4, 0x1D2A, 0x4B5C, 0x8E, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x02);

// A filter with two property pages, or one whose page list cannot be read.
class PagedFilter : public CBaseFilter, public ISpecifyPropertyPages {
  public:
    explicit PagedFilter(HRESULT pagesResult)
        : CBaseFilter(L"Paged", nullptr, &m_lock, GUID_NULL), m_pagesResult(pagesResult) {}
    // Both bases bring the three IUnknown methods. The macro defines one set for the class, so a
    // reference taken through either interface lands on the same count.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        // The base class knows nothing of this interface, so it is answered here before the rest
        // goes to the base. The cast picks the right base subobject, whose address differs from
        // that of the filter interface.
        if (riid == IID_ISpecifyPropertyPages)
            return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }
    HRESULT GetPages(CAUUID* pages) override {
        // A failure returns before the structure is touched, so the caller gets no array to free.
        if (FAILED(m_pagesResult)) return m_pagesResult;
        pages->cElems = 2;
        // Whoever calls GetPages frees the array with CoTaskMemFree, so it has to come from the
        // COM task allocator.
        pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(2 * sizeof(GUID)));
        pages->pElems[0] = kPageA;
        pages->pElems[1] = kPageB;
        return S_OK;
    }

  private:
    CCritSec m_lock;
    HRESULT m_pagesResult;
};

CComPtr<IBaseFilter> pagedFilter(HRESULT pagesResult = S_OK) {
    // A new object starts with a count of zero. The interface query takes the first reference and
    // f owns it, so the filter goes away with the last CComPtr.
    CComPtr<IBaseFilter> f;
    (new PagedFilter(pagesResult))
        ->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&f));
    return f;
}

// What the last property frame was asked to show. The object pointers are stored without a
// reference and serve for comparing addresses, not for calls.
struct FrameSeen {
    int shown = 0;
    std::wstring caption;
    std::vector<IUnknown*> objects;
    std::vector<CLSID> pages;
};
// Global because the hook is a plain function with no parameter that could carry a test's own
// state.
FrameSeen g_frame;

// Copies both arrays, since they belong to the caller and the tests look at them after the call
// has returned. A null caption is stored as empty text, because a wstring cannot be assigned from
// null.
void recordFrame(HWND, LPCOLESTR caption, ULONG cObjects, LPUNKNOWN* ppUnk, ULONG cPages,
                 const CLSID* pPages) {
    ++g_frame.shown;
    g_frame.caption = caption ? caption : L"";
    g_frame.objects.assign(ppUnk, ppUnk + cObjects);
    g_frame.pages.assign(pPages, pPages + cPages);
}

// Clears the record before the hook goes in, so a test sees its own frames and none from an
// earlier test. Declare it ahead of the calls to be recorded, as its destructor takes the hook out
// again.
struct FrameHook {
    FrameHook() {
        g_frame = FrameSeen();
        SetPropertyFrameHook(&recordFrame);
    }
    ~FrameHook() { SetPropertyFrameHook(nullptr); }
};

TEST(ShowPropertyPages, AFilterInNoGraphShowsItsPagesAndReleasesNoGraph) {
    FrameHook hook;
    CComPtr<IBaseFilter> f = pagedFilter();
    const ULONG before = refs(f);
    EXPECT_TRUE(Dsh::HasPropertyPages(f));
    EXPECT_EQ(Dsh::ShowPropertyPages(f, nullptr), S_OK);
    ASSERT_EQ(g_frame.shown, 1);
    // A filter in no graph has no name to show. As recordFrame turns null into empty text, either
    // one passes here.
    EXPECT_EQ(g_frame.caption, L"");
    ASSERT_EQ(g_frame.objects.size(), 1u);
    EXPECT_EQ(g_frame.objects[0], static_cast<IUnknown*>(f.p));
    EXPECT_EQ(g_frame.pages, (std::vector<CLSID>{kPageA, kPageB}));
    EXPECT_EQ(refs(f), before);
}

TEST(ShowPropertyPages, AFilterInAGraphIsCaptionedWithItsNameAndTheGraphIsLetGo) {
    FrameHook hook;
    CComPtr<IGraphBuilder> g;
    g.CoCreateInstance(CLSID_FilterGraph);
    CComPtr<IBaseFilter> f = pagedFilter();
    g->AddFilter(f, L"Settings Filter");
    // Read after AddFilter, since joining the graph makes it hold the filter. QueryFilterInfo
    // hands out a counted graph pointer, so a caller that kept it would leave refs(g) one higher
    // than graphRefs.
    const ULONG graphRefs = refs(g), filterRefs = refs(f);
    EXPECT_EQ(Dsh::ShowPropertyPages(f, reinterpret_cast<HWND>(0x1234)), S_OK);
    EXPECT_EQ(g_frame.caption, L"Settings Filter");
    EXPECT_EQ(refs(g), graphRefs);
    EXPECT_EQ(refs(f), filterRefs);
}

TEST(ShowPropertyPages, FailuresBeforeTheFrame) {
    FrameHook hook;
    // The two filters fail at different steps: plain has no property page interface at all, while
    // broken offers it and then fails in GetPages.
    CComPtr<IBaseFilter> plain, broken = pagedFilter(E_OUTOFMEMORY);
    LayoutFilter::Create(LayoutFilter::Pins({}), &plain);
    EXPECT_FALSE(Dsh::HasPropertyPages(plain));
    EXPECT_FALSE(Dsh::HasPropertyPages(nullptr));
    EXPECT_EQ(Dsh::ShowPropertyPages(nullptr, nullptr), E_NOINTERFACE);
    EXPECT_EQ(Dsh::ShowPropertyPages(plain, nullptr), E_NOINTERFACE);
    // The interface is found here, so the code from GetPages comes back unchanged instead of
    // E_NOINTERFACE.
    EXPECT_EQ(Dsh::ShowPropertyPages(broken, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(g_frame.shown, 0);
}

// --- GetClsidModulePath ---------------------------------------------------------------------

DEFINE_GUID(kWrittenClass, 0x7E21B0C4, 0x1D2A, 0x4B5C, 0x8E, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x10);
// No test writes a key for this class, whereas kWrittenClass gets one through WrittenServerKey.
DEFINE_GUID(kNoClass, 0x7E21B0C4, 0x1D2A, 0x4B5C, 0x8E, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x11);

// The size test has to come first: the subtraction is unsigned and would wrap for a tail longer
// than s, and compare throws on a start past the end.
bool endsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The text the call leaves in a MAX_PATH buffer, checking that nothing was written past it.
std::wstring modulePath(REFCLSID clsid) {
    // Eight extra characters stand behind the MAX_PATH the callee may use. With MAX_PATH at 260
    // the buffer has 268, and indexes 260 to 267 must still hold the mark afterwards.
    std::vector<wchar_t> buf(MAX_PATH + 8, L'#');
    std::wcscpy(buf.data(), L"untouched");
    Dsh::GetClsidModulePath(clsid, buf.data());
    for (size_t i = MAX_PATH; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], L'#') << "written past the text at " << i;
    return buf.data();
}

// Writes the class's InprocServer32 default value for the test, and takes the key away after.
struct WrittenServerKey {
    WrittenServerKey(DWORD type, const std::vector<BYTE>& data) {
        std::wstring key = L"Software\\Classes\\CLSID\\" + GuidToString(kWrittenClass) + L"\\InprocServer32";
        HKEY hk = nullptr;
        EXPECT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hk, nullptr),
            ERROR_SUCCESS);
        // The bytes are stored as given, with or without a terminator, which
        // AnUnterminatedValueReadsUnknown relies on. The null name selects the default value.
        EXPECT_EQ(RegSetValueExW(hk, nullptr, 0, type, data.data(), DWORD(data.size())), ERROR_SUCCESS);
        RegCloseKey(hk);
        m_key = key;
    }
    ~WrittenServerKey() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_key.c_str()); }
    std::wstring m_key;
};

// The terminator is included, as registry text normally stores it: 20 characters give 21 *
// sizeof(wchar_t) bytes.
std::vector<BYTE> textBytes(const std::wstring& s) {
    const BYTE* p = reinterpret_cast<const BYTE*>(s.c_str());
    return std::vector<BYTE>(p, p + (s.size() + 1) * sizeof(wchar_t));
}

TEST(GetClsidModulePath, ARegisteredClassNamesTheLibraryThatRegisteredIt) {
    std::wstring platform = modulePath(CLSID_FileWriter);
    EXPECT_TRUE(endsWith(platform, L"/liborvantis-platform.so")) << CStringW(platform.c_str()).ToUtf8();
    EXPECT_EQ(platform[0], L'/');
    // A class of the test program itself names the program.
    std::wstring program = modulePath(CLSID_FrameSource);
    EXPECT_TRUE(endsWith(program, L"/orvantis_tests")) << CStringW(program.c_str()).ToUtf8();
}

TEST(GetClsidModulePath, AClassThatIsNotThereLeavesTheTextAlone) {
    // The buffer is not even emptied, unlike a class whose value is unusable, which reads
    // <Unknown>.
    EXPECT_EQ(modulePath(kNoClass), L"untouched");
}

struct ValueCase {
    const char* label;
    DWORD type;
    // Counts the leading slash but not the terminator, and must be at least 1, since the test
    // subtracts 1 from it.
    size_t chars; // of a path made of 'x'
    bool fits;
};
// Cases print as their labels.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.label;
}

class ServerValue : public testing::TestWithParam<ValueCase> {};

TEST_P(ServerValue, FitsTheCallersTextOrReadsUnknown) {
    const ValueCase& c = GetParam();
    std::wstring value = L"/" + std::wstring(c.chars - 1, L'x');
    WrittenServerKey key(c.type, textBytes(value));
    EXPECT_EQ(modulePath(kWrittenClass), c.fits ? value : L"<Unknown>");
}

// The limit lies between the second and third case: 259 characters and a terminator fill 260
// exactly, 260 characters would need 261. The last case holds the same bytes as a short path, so
// its type alone makes it unusable.
INSTANTIATE_TEST_SUITE_P(Values, ServerValue,
                         testing::Values(ValueCase{"short_path", REG_SZ, 20, true},
                                         ValueCase{"longest_that_fits", REG_SZ, MAX_PATH - 1, true},
                                         ValueCase{"one_too_long", REG_SZ, MAX_PATH, false},
                                         ValueCase{"far_too_long", REG_SZ, 3000, false},
                                         ValueCase{"expandable_text", REG_EXPAND_SZ, 20, true},
                                         ValueCase{"not_text", REG_BINARY, 20, false}),
                         [](const testing::TestParamInfo<ValueCase>& i) {
                             // The label becomes part of the test name, so it must be unique and
                             // made of letters, digits and underscores.
                             return std::string(i.param.label);
                         });

TEST(GetClsidModulePathValue, AnUnterminatedValueReadsUnknown) {
    std::vector<BYTE> bytes = textBytes(L"/lib/abc.so");
    // Cuts the terminator off: the 11 characters of the path were stored as 12 and are now 11.
    bytes.resize(bytes.size() - sizeof(wchar_t));
    WrittenServerKey key(REG_SZ, bytes);
    EXPECT_EQ(modulePath(kWrittenClass), L"<Unknown>");
}

// --- ReleaseMediaType, DestroyMediaType -----------------------------------------------------

TEST(ReleaseMediaType, FreesTheFormatAndReleasesTheObject) {
    CComPtr<IBaseFilter> holder;
    LayoutFilter::Create(LayoutFilter::Pins({}), &holder);
    const ULONG before = refs(holder);
    AM_MEDIA_TYPE mt = {};
    mt.cbFormat = 16;
    mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(16));
    // This assignment takes no reference, so the AddRef below gives the media type one of its own.
    // ReleaseMediaType has to give back exactly that one for the count to end at before.
    mt.pUnk = holder;
    holder->AddRef();
    Dsh::ReleaseMediaType(mt);
    EXPECT_EQ(mt.cbFormat, 0u);
    EXPECT_EQ(mt.pbFormat, nullptr);
    EXPECT_EQ(mt.pUnk, nullptr);
    EXPECT_EQ(refs(holder), before);
}

TEST(ReleaseMediaType, AFormatSizeOfZeroLeavesThePointerAlone) {
    // This array lives on the stack, so freeing it would be an error. A cbFormat of zero says that
    // pbFormat owns nothing.
    BYTE outside[4] = {};
    AM_MEDIA_TYPE mt = {};
    mt.pbFormat = outside;
    Dsh::ReleaseMediaType(mt);
    EXPECT_EQ(mt.pbFormat, outside);
}

TEST(DestroyMediaType, FreesTheRecordAndNothingForNone) {
    Dsh::DestroyMediaType(nullptr);
    CMediaType video = VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32);
    // CreateMediaType allocates both the record and a copy of the format block, so both have to be
    // freed.
    AM_MEDIA_TYPE* copy = CreateMediaType(&video);
    ASSERT_NE(copy, nullptr);
    Dsh::DestroyMediaType(copy); // the sanitizers see a leak or a double free
}

} // namespace
