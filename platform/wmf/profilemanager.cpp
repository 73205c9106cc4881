// The profile manager and the profiles it loads: COM objects over a WmProfileDescription.
#include <cwchar>
#include <new>
#include <string>

#include "com/comptr.h"
#include "com/cunknown.h"
#include "com/errorinfo.h"
#include "dshow/uuids.h"
#include "mfc/cstring.h"
#include "wmf/wmprofiledata.h"
#include "wmf/wmsdk.h"

namespace {

// Serves callers that ask twice: first without a buffer to learn the size, then with one. Sizes
// count the NUL, so "abc" needs 4; a buffer of 3 stays untouched, *pcch becomes 4 and the call
// fails with E_INVALIDARG.
template <class Size> HRESULT CopyText(const std::wstring& text, WCHAR* buffer, Size* pcch) {
    if (!pcch) return E_POINTER;
    const size_t needed = text.size() + 1;
    // Size is WORD for a stream's texts and DWORD for a profile's. A text of 65535 characters
    // needs 65536, which a WORD would wrap to 0, so it is refused.
    if (needed > Size(-1)) return E_INVALIDARG;
    if (!buffer) {
        *pcch = Size(needed);
        return S_OK;
    }
    if (*pcch < needed) {
        *pcch = Size(needed);
        return E_INVALIDARG;
    }
    std::wmemcpy(buffer, text.c_str(), needed);
    *pcch = Size(needed);
    return S_OK;
}

// Leaves the reason for the failure as the thread's error information.
void Explain(const std::string& why) {
    CComPtr<ICreateErrorInfo> create;
    // Explaining is a best effort: without an error object the caller still gets its failure code.
    if (FAILED(CreateErrorInfo(&create))) return;
    create->SetSource(L"WMProfileManager");
    create->SetDescription(CStringW::FromUtf8(why).GetString());
    // SetErrorInfo takes the reading interface, so the object just filled in is queried for it.
    CComQIPtr<IErrorInfo> info(create);
    SetErrorInfo(0, info);
}

class WmProfile;

// A read-only object for one stream of a profile. The getters answer straight from the parsed
// description, and no setter exists.
class WmStreamConfig : public CUnknown, public IWMStreamConfig {
  public:
    // Keeps its profile alive: the stream is a view of it.
    WmStreamConfig(IUnknown* profile, const WmStreamDescription& stream)
        : CUnknown(L"WMStreamConfig", nullptr), m_profile(profile), m_stream(stream) {
        m_profile->AddRef();
    }
    // This may be the last reference to the profile, when the caller let go of it before the
    // stream.
    ~WmStreamConfig() override { m_profile->Release(); }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IWMStreamConfig) return GetInterface(static_cast<IWMStreamConfig*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT GetStreamType(GUID* p) override {
        if (!p) return E_POINTER;
        *p = m_stream.majortype;
        return S_OK;
    }
    HRESULT GetStreamNumber(WORD* p) override {
        if (!p) return E_POINTER;
        *p = m_stream.number;
        return S_OK;
    }
    HRESULT GetStreamName(WCHAR* buffer, WORD* pcch) override {
        return CopyText(m_stream.name, buffer, pcch);
    }
    HRESULT GetConnectionName(WCHAR* buffer, WORD* pcch) override {
        return CopyText(m_stream.connectionName, buffer, pcch);
    }
    HRESULT GetBitrate(DWORD* p) override {
        if (!p) return E_POINTER;
        *p = m_stream.bitrate;
        return S_OK;
    }
    HRESULT GetBufferWindow(DWORD* p) override {
        if (!p) return E_POINTER;
        *p = m_stream.bufferWindow;
        return S_OK;
    }

  private:
    IUnknown* m_profile;
    // Refers to an element of the profile's stream vector. That vector belongs to a const member
    // and so never reallocates, which keeps the reference valid while m_profile is held.
    const WmStreamDescription& m_stream;
};

// Owns the parsed description and shows it in two ways: piecewise through IWMProfile, and whole
// through IWMProfileDescription.
class WmProfile : public CUnknown, public IWMProfile, public IWMProfileDescription {
  public:
    explicit WmProfile(WmProfileDescription description)
        : CUnknown(L"WMProfile", nullptr), m_description(std::move(description)) {}

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IWMProfile) return GetInterface(static_cast<IWMProfile*>(this), ppv);
        if (riid == IID_IWMProfileDescription)
            return GetInterface(static_cast<IWMProfileDescription*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    // Returns the member itself, not a copy, so the caller must hold a reference to the profile
    // while using it.
    const WmProfileDescription& Description() override { return m_description; }

    HRESULT GetVersion(WMT_VERSION* p) override {
        if (!p) return E_POINTER;
        *p = WMT_VERSION(m_description.version);
        return S_OK;
    }
    HRESULT GetName(WCHAR* buffer, DWORD* pcch) override {
        return CopyText(m_description.name, buffer, pcch);
    }
    HRESULT GetDescription(WCHAR* buffer, DWORD* pcch) override {
        return CopyText(m_description.description, buffer, pcch);
    }
    HRESULT GetStreamCount(DWORD* p) override {
        if (!p) return E_POINTER;
        *p = DWORD(m_description.streams.size());
        return S_OK;
    }
    // The index counts from 0 in the order of the text, unlike the stream number. With streams
    // numbered 1 and 2, GetStream(0) gives number 1, while GetStreamByNumber(0) fails.
    HRESULT GetStream(DWORD index, IWMStreamConfig** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (index >= m_description.streams.size()) return E_INVALIDARG;
        return Hand(m_description.streams[index], pp);
    }
    HRESULT GetStreamByNumber(WORD number, IWMStreamConfig** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        // ParseWmProfile refuses duplicate numbers, so the first match is the only one.
        for (const WmStreamDescription& s : m_description.streams)
            if (s.number == number) return Hand(s, pp);
        return E_INVALIDARG;
    }

  private:
    // Each call makes a new object, so asking twice for one stream gives two different pointers.
    // The reference from the query is the caller's to release.
    HRESULT Hand(const WmStreamDescription& s, IWMStreamConfig** pp) {
        // The object has an IUnknown base through each of its two interfaces; the cast names one,
        // as a plain conversion would be ambiguous.
        auto* config = new (std::nothrow) WmStreamConfig(static_cast<IWMProfile*>(this), s);
        if (!config) return E_OUTOFMEMORY;
        return config->NonDelegatingQueryInterface(IID_IWMStreamConfig, reinterpret_cast<void**>(pp));
    }
    const WmProfileDescription m_description;
};

// Holds no state of its own. Profiles come from text through LoadProfileByData; the other ways of
// making or loading one clear the result and report failure.
class WmProfileManager : public CUnknown, public IWMProfileManager {
  public:
    WmProfileManager() : CUnknown(L"WMProfileManager", nullptr) {}

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IWMProfileManager) return GetInterface(static_cast<IWMProfileManager*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT CreateEmptyProfile(WMT_VERSION, IWMProfile** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT LoadProfileByID(REFGUID, IWMProfile** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT LoadProfileByData(const WCHAR* text, IWMProfile** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!text) return E_POINTER;
        // Drops error information left on the thread by an earlier call, so that what the caller
        // finds afterwards is not mistaken for this call's.
        SetErrorInfo(0, nullptr);
        WmProfileDescription description;
        // Converting and parsing allocate and can throw; the exception must be turned into a code
        // here, not pass through the COM interface.
        try {
            std::string why;
            if (!ParseWmProfile(CStringW(text).ToUtf8(), &description, &why)) {
                // The caller may learn why, as COM lets a failing call tell it.
                Explain(why);
                return E_INVALIDARG;
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The description is moved, not copied, into the profile, which is built only after
        // parsing succeeded.
        auto* profile = new (std::nothrow) WmProfile(std::move(description));
        if (!profile) return E_OUTOFMEMORY;
        return profile->NonDelegatingQueryInterface(IID_IWMProfile, reinterpret_cast<void**>(pp));
    }
    HRESULT SaveProfile(IWMProfile*, WCHAR*, DWORD*) override { return E_NOTIMPL; }
    // No system profiles are offered, which is why LoadSystemProfile refuses every index.
    HRESULT GetSystemProfileCount(DWORD* p) override {
        if (!p) return E_POINTER;
        *p = 0;
        return S_OK;
    }
    HRESULT LoadSystemProfile(DWORD, IWMProfile** pp) override {
        if (pp) *pp = nullptr;
        return E_INVALIDARG;
    }
};

} // namespace

// The result is cleared before anything can fail, so after a failed allocation the caller holds
// null.
HRESULT WMCreateProfileManager(IWMProfileManager** ppProfileManager) {
    if (!ppProfileManager) return E_POINTER;
    *ppProfileManager = nullptr;
    auto* manager = new (std::nothrow) WmProfileManager;
    if (!manager) return E_OUTOFMEMORY;
    return manager->NonDelegatingQueryInterface(IID_IWMProfileManager,
                                                reinterpret_cast<void**>(ppProfileManager));
}
