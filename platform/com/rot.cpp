/*
 * Keeps a process-wide list of named objects and makes the monikers that find them. Register
 * stores an object under its moniker's display name, and an item moniker's BindToObject goes back
 * to the same table and looks its own name up there. One mutex guards the entries and the cookie
 * counter; names are fetched before it is taken.
 */
#include "com/rot.h"

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "com/comptr.h"
#include "com/cunknown.h"
#include "com/enumsnapshot.h"

namespace {

// Folds a null moniker, a failed call and a null name into the empty string. Register refuses
// empty names, so for the lookups an empty result simply matches no entry.
std::wstring displayName(IMoniker* mk) {
    LPOLESTR name = nullptr;
    if (!mk || FAILED(mk->GetDisplayName(nullptr, nullptr, &name)) || !name) return L"";
    std::wstring s = name;
    CoTaskMemFree(name);
    return s;
}

class RunningObjectTable : public CUnknown, public IRunningObjectTable {
  public:
    RunningObjectTable() : CUnknown(L"RunningObjectTable", nullptr) {}

    // Lives as long as the process: registered objects may be revoked from any static destructor.
    ULONG NonDelegatingAddRef() override { return 2; }
    // Both counts are constants, so no number of Release calls can bring the table to zero and
    // delete it.
    ULONG NonDelegatingRelease() override { return 1; }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IRunningObjectTable)
            return GetInterface(static_cast<IRunningObjectTable*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT Register(DWORD, IUnknown* punk, IMoniker* mk, DWORD* pdw) override {
        if (!punk || !mk || !pdw) return E_INVALIDARG;
        // Asked for before locking because the moniker is the caller's object and runs its own
        // code; the mutex is not recursive, so a moniker that called back into the table under it
        // would deadlock.
        std::wstring name = displayName(mk);
        if (name.empty()) return E_INVALIDARG;
        std::lock_guard<std::mutex> g(m_lock);
        bool already =
            std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
        DWORD cookie = m_next++;
        // Zero is never issued as a cookie: after 0xFFFFFFFF the counter wraps to 0 and is moved
        // on to 1.
        if (!m_next) m_next = 1;
        m_entries.push_back({cookie, name, punk, mk});
        *pdw = cookie;
        // Two registrations of "!a" in a new table get cookies 1 and 2, the second with the MK_S_
        // success code. GetObject returns the first until cookie 1 is revoked, then the second.
        return already ? MK_S_MONIKERALREADYREGISTERED : S_OK;
    }
    HRESULT Revoke(DWORD dw) override {
        // Declared before the inner block so that it outlives the lock guard.
        Entry gone;
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.cookie == dw; });
            if (it == m_entries.end()) return E_INVALIDARG;
            gone = std::move(*it);
            m_entries.erase(it);
        }
        // The object's reference goes outside the lock: its destructor may use the table.
        return S_OK;
    }
    HRESULT IsRunning(IMoniker* mk) override {
        std::wstring name = displayName(mk);
        std::lock_guard<std::mutex> g(m_lock);
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; })
                   ? S_OK
                   : S_FALSE;
    }
    HRESULT GetObject(IMoniker* mk, IUnknown** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        std::wstring name = displayName(mk);
        // CopyTo takes the caller's reference under the lock, so a Revoke on another thread cannot
        // drop the last one in between.
        std::lock_guard<std::mutex> g(m_lock);
        for (const Entry& e : m_entries)
            if (e.name == name) return e.object.CopyTo(pp);
        return MK_E_UNAVAILABLE;
    }
    HRESULT EnumRunning(IEnumMoniker** pp) override {
        // Copied under the lock with a reference to each moniker, so later changes to the table do
        // not disturb the enumeration.
        std::vector<CComPtr<IMoniker>> monikers;
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (const Entry& e : m_entries)
                monikers.push_back(e.moniker);
        }
        return CEnumSnapshot<IEnumMoniker, IMoniker>::Create(std::move(monikers), pp);
    }

  private:
    struct Entry {
        DWORD cookie = 0;
        std::wstring name;
        CComPtr<IUnknown> object;
        CComPtr<IMoniker> moniker;
    };
    std::mutex m_lock;
    std::vector<Entry> m_entries;
    DWORD m_next = 1;
};

// The static pointer is initialised once even when threads race, and nothing deletes the object at
// exit.
RunningObjectTable& table() {
    static RunningObjectTable* t = new RunningObjectTable;
    return *t;
}

class ItemMoniker : public CUnknown, public IMoniker {
  public:
    explicit ItemMoniker(std::wstring name) : CUnknown(L"ItemMoniker", nullptr), m_name(std::move(name)) {}

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IMoniker) return GetInterface(static_cast<IMoniker*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    // Matches by name, not by identity: any moniker with an equal display name reaches the same
    // object. The reference from GetObject is dropped on return, leaving the caller the one from
    // QueryInterface.
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        CComPtr<IUnknown> object;
        HRESULT hr = table().GetObject(this, &object);
        if (FAILED(hr)) return hr;
        return object->QueryInterface(riid, ppv);
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return MK_E_NOSTORAGE;
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* pp) override {
        if (!pp) return E_POINTER;
        *pp = static_cast<LPOLESTR>(CoTaskMemAlloc((m_name.size() + 1) * sizeof(OLECHAR)));
        if (!*pp) return E_OUTOFMEMORY;
        std::wmemcpy(*pp, m_name.c_str(), m_name.size() + 1);
        return S_OK;
    }

  private:
    std::wstring m_name;
};

} // namespace

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** pprot) {
    if (!pprot) return E_INVALIDARG;
    return table().NonDelegatingQueryInterface(IID_IRunningObjectTable, reinterpret_cast<void**>(pprot));
}

// "!" and "Clock" give "!Clock"; a null delimiter counts as empty. A moniker whose whole name is
// empty can be created, but Register refuses it.
HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk) {
    if (!ppmk) return E_INVALIDARG;
    *ppmk = nullptr;
    if (!lpszItem) return E_INVALIDARG;
    auto* m = new (std::nothrow) ItemMoniker(std::wstring(lpszDelim ? lpszDelim : L"") + lpszItem);
    if (!m) return E_OUTOFMEMORY;
    return m->NonDelegatingQueryInterface(IID_IMoniker, reinterpret_cast<void**>(ppmk));
}
