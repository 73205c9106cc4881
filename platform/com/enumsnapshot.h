// An enumerator over a fixed list of counted references, for the IEnumXxx interfaces whose Next
// hands out interface pointers (IEnumMoniker, IEnumFilters, ...): TEnum is the enumerator
// interface, TItem the interface it hands out.
#pragma once
#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "com/comptr.h"
#include "com/cunknown.h"

template <class TEnum, class TItem> class CEnumSnapshot : public CUnknown, public TEnum {
  public:
    // A new enumerator over items, handed out through ppEnum with one reference.
    static HRESULT Create(std::vector<CComPtr<TItem>> items, TEnum** ppEnum, size_t pos = 0) {
        if (!ppEnum) return E_POINTER;
        *ppEnum = nullptr;
        auto* e = new (std::nothrow) CEnumSnapshot(std::move(items), pos);
        if (!e) return E_OUTOFMEMORY;
        return e->NonDelegatingQueryInterface(__uuidof(TEnum), reinterpret_cast<void**>(ppEnum));
    }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == __uuidof(TEnum)) return GetInterface(static_cast<TEnum*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT Next(ULONG count, TItem** items, ULONG* pFetched) override {
        if (!items) return E_POINTER;
        if (!pFetched && count != 1) return E_INVALIDARG;
        std::lock_guard<std::mutex> g(m_lock);
        ULONG n = 0;
        while (n < count && m_pos < m_items.size())
            m_items[m_pos++].CopyTo(&items[n++]);
        if (pFetched) *pFetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        std::lock_guard<std::mutex> g(m_lock);
        size_t left = m_items.size() - m_pos;
        m_pos += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        std::lock_guard<std::mutex> g(m_lock);
        m_pos = 0;
        return S_OK;
    }
    HRESULT Clone(TEnum** ppEnum) override {
        std::lock_guard<std::mutex> g(m_lock);
        return Create(m_items, ppEnum, m_pos);
    }

  private:
    CEnumSnapshot(std::vector<CComPtr<TItem>> items, size_t pos)
        : CUnknown(L"CEnumSnapshot", nullptr), m_items(std::move(items)), m_pos(pos) {}

    std::mutex m_lock;
    std::vector<CComPtr<TItem>> m_items;
    size_t m_pos;
};
