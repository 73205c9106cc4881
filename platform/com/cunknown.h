// The non-delegating unknown: the reference count and interface lookup that every COM object of
// the platform and of the library's filters is built on, with aggregation by an owner.
//
// A class derives from CUnknown, puts DECLARE_IUNKNOWN in its body (its IUnknown methods then
// go to the owner) and answers its own interfaces in NonDelegatingQueryInterface:
//
//     STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
//         if (riid == IID_IMyThing) return GetInterface(static_cast<IMyThing*>(this), ppv);
//         return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
//     }
//
// A new object has no reference: the creator's first QueryInterface gives the first one, and the
// last Release deletes the object.
#pragma once
#include <atomic>

#include "com/unknown.h"

struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

  protected:
    ~INonDelegatingUnknown() = default;
};
typedef INonDelegatingUnknown* PNDUNKNOWN;

class CUnknown : public INonDelegatingUnknown {
  public:
    // pUnk: the aggregating owner, or NULL for a stand-alone object. The HRESULT form is for
    // derived classes that report construction failures; CUnknown itself never fails.
    CUnknown(LPCWSTR pName, LPUNKNOWN pUnk);
    CUnknown(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr);
    virtual ~CUnknown();

    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // The owner's IUnknown, or this object's own one when it is not aggregated.
    LPUNKNOWN GetOwner() const { return m_pUnknown; }

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

  protected:
    std::atomic<LONG> m_cRef{0};

  private:
    // The object's own IUnknown: the non-delegating methods behind an IUnknown face.
    class Inner : public IUnknown {
      public:
        explicit Inner(CUnknown* outer) : m_outer(outer) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            return m_outer->NonDelegatingQueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return m_outer->NonDelegatingAddRef(); }
        ULONG Release() override { return m_outer->NonDelegatingRelease(); }

      private:
        CUnknown* m_outer;
    };
    Inner m_inner;
    LPUNKNOWN const m_pUnknown;
};

// Hands out pUnk through ppv with a reference added: S_OK, or E_POINTER without ppv.
HRESULT GetInterface(LPUNKNOWN pUnk, void** ppv);

// The IUnknown methods of a class derived from CUnknown, delegating to the owner.
#define DECLARE_IUNKNOWN                                                                                     \
    HRESULT QueryInterface(REFIID riid, void** ppv) override {                                               \
        return GetOwner()->QueryInterface(riid, ppv);                                                        \
    }                                                                                                        \
    ULONG AddRef() override {                                                                                \
        return GetOwner()->AddRef();                                                                         \
    }                                                                                                        \
    ULONG Release() override {                                                                               \
        return GetOwner()->Release();                                                                        \
    }
