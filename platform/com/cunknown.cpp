/*
 * Implements reference counting and the base interface lookup, for objects that stand alone or
 * belong to an owner.
 */
#include "com/cunknown.h"

// Without an owner, m_pUnknown points to the object's own m_inner, so delegated calls end in the
// NonDelegating methods.
CUnknown::CUnknown(LPCWSTR, LPUNKNOWN pUnk) : m_inner(this), m_pUnknown(pUnk ? pUnk : &m_inner) {}

CUnknown::CUnknown(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT*) : CUnknown(pName, pUnk) {}

CUnknown::~CUnknown() = default;

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // The inner face is handed out because an owner must reach this object's own count; a
    // delegating face would send its calls back to the owner.
    if (riid == IID_IUnknown) return GetInterface(&m_inner, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef() {
    return ULONG(++m_cRef);
}

ULONG CUnknown::NonDelegatingRelease() {
    // The decrement's own result is tested, so just one of several releasing threads sees 0.
    LONG n = --m_cRef;
    if (n == 0) {
        // An object whose destructor takes and drops a reference to itself must not be deleted
        // twice.
        m_cRef = 1;
        delete this;
        return 0;
    }
    return ULONG(n);
}

HRESULT GetInterface(LPUNKNOWN pUnk, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = pUnk;
    pUnk->AddRef();
    return S_OK;
}
