/*
 * Provides error objects and one slot per thread to pass them on. A caller fills an object through
 * ICreateErrorInfo, queries it for IErrorInfo and gives that to SetErrorInfo, which keeps a
 * reference in the slot. GetErrorInfo takes it out again, so each stored error is delivered once,
 * and only on the thread that set it.
 */
#include "com/errorinfo.h"

#include <new>
#include <string>

#include "com/cunknown.h"

namespace {

// Gives the caller a new BSTR to free. An unset field comes back as an empty string with S_OK, not
// as null.
HRESULT Hand(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.c_str(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

class ErrorInfo : public CUnknown, public IErrorInfo, public ICreateErrorInfo {
  public:
    ErrorInfo() : CUnknown(L"ErrorInfo", nullptr) {}

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IErrorInfo) return GetInterface(static_cast<IErrorInfo*>(this), ppv);
        if (riid == IID_ICreateErrorInfo) return GetInterface(static_cast<ICreateErrorInfo*>(this), ppv);
        // Both interfaces bring their own IUnknown base, so one has to be chosen; always answering
        // with the same one keeps pointer comparison a valid test of identity.
        if (riid == IID_IUnknown) return GetInterface(static_cast<IErrorInfo*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT GetGUID(GUID* p) override {
        if (!p) return E_POINTER;
        *p = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* p) override { return Hand(m_source, p); }
    HRESULT GetDescription(BSTR* p) override { return Hand(m_description, p); }
    HRESULT GetHelpFile(BSTR* p) override { return Hand(m_helpFile, p); }
    HRESULT GetHelpContext(DWORD* p) override {
        if (!p) return E_POINTER;
        *p = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID g) override {
        m_guid = g;
        return S_OK;
    }
    HRESULT SetSource(LPCOLESTR s) override { return Set(&m_source, s); }
    HRESULT SetDescription(LPCOLESTR s) override { return Set(&m_description, s); }
    HRESULT SetHelpFile(LPCOLESTR s) override { return Set(&m_helpFile, s); }
    HRESULT SetHelpContext(DWORD c) override {
        m_helpContext = c;
        return S_OK;
    }

  private:
    // A null text clears the field. The allocation exception is turned into an HRESULT, since COM
    // methods must not let C++ exceptions out.
    static HRESULT Set(std::wstring* field, LPCOLESTR s) {
        try {
            *field = s ? s : L"";
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    GUID m_guid{};
    std::wstring m_source, m_description, m_helpFile;
    DWORD m_helpContext = 0;
};

// The thread's error object, released when the thread ends.
struct ThreadError {
    // An owned reference, or null when the thread has no error pending.
    IErrorInfo* info = nullptr;
    ~ThreadError() {
        if (info) info->Release();
    }
};
thread_local ThreadError t_error;

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_POINTER;
    *pperrinfo = nullptr;
    auto* info = new (std::nothrow) ErrorInfo;
    if (!info) return E_OUTOFMEMORY;
    // The object starts with a count of 0; this query adds the caller's reference.
    return info->NonDelegatingQueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(pperrinfo));
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo) {
    // The new reference comes before the old one's release, so setting the object already in the
    // slot does not destroy it. Null just clears the slot.
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = perrinfo;
    if (old) old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_POINTER;
    *pperrinfo = t_error.info;
    // The slot's reference passes to the caller, so there is no AddRef. A second call finds the
    // slot empty and returns S_FALSE with a null pointer.
    t_error.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}
