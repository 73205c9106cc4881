// CComPtr: a counted reference to a COM interface, released on every path.
#pragma once
#include <memory>
#include <utility>

#include "com/combase.h"

// A non-null p stands for one reference that this object owes a Release. Copying or assigning a
// raw pointer adds a reference, moving transfers it, and Attach and Detach pass ownership in and
// out without touching the count.
template <class T> class CComPtr {
  public:
    T* p = nullptr;

    CComPtr() = default;
    CComPtr(std::nullptr_t) {}
    CComPtr(T* q) : p(q) {
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& o) : CComPtr(o.p) {}
    CComPtr(CComPtr&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    ~CComPtr() { Release(); }

    // The new reference is added before the old one is dropped, so assigning the pointer already
    // held cannot destroy the object in between. p is switched before Release, because Release may
    // run a destructor that looks at this pointer again.
    CComPtr& operator=(T* q) {
        if (q) q->AddRef();
        T* old = std::exchange(p, q);
        if (old) old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& o) { return *this = o.p; }
    CComPtr& operator=(CComPtr&& o) noexcept {
        // std::addressof is needed because operator& of this class yields the address of p, not of
        // the object.
        if (this != std::addressof(o)) {
            Release();
            p = std::exchange(o.p, nullptr);
        }
        return *this;
    }

    // Lends the pointer without adding a reference; it is good only while some reference keeps the
    // object alive.
    operator T*() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    // The address of the raw pointer, for out-parameters; the pointer must be empty.
    T** operator&() { return &p; }
    bool operator!() const { return p == nullptr; }

    void Release() {
        // p is cleared before the call, so a repeated or re-entrant Release finds null and does
        // nothing.
        if (T* old = std::exchange(p, nullptr)) old->Release();
    }
    // Takes over a reference the caller already owns; adding one here would leak the object.
    void Attach(T* q) {
        Release();
        p = q;
    }
    T* Detach() { return std::exchange(p, nullptr); }
    // The caller gets a reference of its own to release. An empty pointer copies as null, also
    // with S_OK.
    HRESULT CopyTo(T** pp) const {
        if (!pp) return E_POINTER;
        *pp = p;
        if (p) p->AddRef();
        return S_OK;
    }
    template <class Q> HRESULT QueryInterface(Q** pp) const {
        if (!p) return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
    HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer = nullptr, DWORD ctx = CLSCTX_ALL) {
        // The call below overwrites p, so the old reference has to go first.
        Release();
        return ::CoCreateInstance(clsid, outer, ctx, __uuidof(T), reinterpret_cast<void**>(&p));
    }
    // Two interface pointers of one object can differ in address, so both are asked for IUnknown,
    // which COM requires to be the same pointer on every query. a and b release those references
    // on return.
    bool IsEqualObject(IUnknown* other) const {
        if (!p && !other) return true;
        if (!p || !other) return false;
        CComPtr<IUnknown> a, b;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a.p));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b.p));
        return a.p == b.p;
    }
};

// A CComPtr filled by QueryInterface from any interface.
template <class T> class CComQIPtr : public CComPtr<T> {
  public:
    CComQIPtr() = default;
    // The HRESULT is not kept, so a caller learns that the interface is missing by testing the
    // pointer.
    CComQIPtr(IUnknown* u) {
        if (u) u->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p));
    }
    CComQIPtr& operator=(IUnknown* u) {
        this->Release();
        if (u) u->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p));
        return *this;
    }
};
