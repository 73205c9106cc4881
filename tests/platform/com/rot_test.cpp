// The process's running object table and item monikers.
#include <gtest/gtest.h>

#include <string>

#include "com/comptr.h"
#include "com/rot.h"
#include "support/test_filters.h"

namespace {

// Release returns the count that is left, so after the extra AddRef this is the count as it stood
// before the call.
ULONG refs(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

CComPtr<IMoniker> item(LPCWSTR name) {
    CComPtr<IMoniker> mk;
    EXPECT_EQ(CreateItemMoniker(L"!", name, &mk), S_OK);
    return mk;
}

// The name starts as null, so a call that stores nothing gives an empty string; CoTaskMemFree
// accepts null.
std::wstring displayName(IMoniker* mk) {
    LPOLESTR name = nullptr;
    mk->GetDisplayName(nullptr, nullptr, &name);
    std::wstring s = name ? name : L"";
    CoTaskMemFree(name);
    return s;
}

TEST(RunningObjectTable, AnEntryHoldsItsObjectUntilRevoked) {
    CComPtr<IRunningObjectTable> rot;
    ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
    CComPtr<IBaseFilter> object;
    LayoutFilter::Create(LayoutFilter::Pins({}), &object);
    // Later counts are compared with this one, so the test does not depend on how many references
    // a new filter starts with.
    const ULONG before = refs(object);
    CComPtr<IMoniker> mk = item(L"RotTest entry");
    EXPECT_EQ(displayName(mk), L"!RotTest entry");

    // The table is shared by the whole process, so the tests use names of their own and revoke
    // what they register.
    EXPECT_EQ(rot->IsRunning(mk), S_FALSE);
    DWORD cookie = 0;
    ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object, mk, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(refs(object), before + 1);
    // This is a new moniker object, so the table has to match by name and not by pointer.
    EXPECT_EQ(rot->IsRunning(item(L"RotTest entry")), S_OK);

    // Binding a moniker of the same name finds the object.
    CComPtr<IBaseFilter> bound;
    EXPECT_EQ(item(L"RotTest entry")
                  ->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&bound)),
              S_OK);
    EXPECT_EQ(bound.p, object.p);
    // Has to go before the last count, which would otherwise be before + 1.
    bound.Release();

    EXPECT_EQ(rot->Revoke(cookie), S_OK);
    EXPECT_EQ(rot->Revoke(cookie), E_INVALIDARG);
    EXPECT_EQ(refs(object), before);
    EXPECT_EQ(rot->IsRunning(mk), S_FALSE);
    CComPtr<IUnknown> gone;
    EXPECT_EQ(rot->GetObject(mk, &gone), MK_E_UNAVAILABLE);
}

TEST(RunningObjectTable, TwoEntriesOfOneNameAreBothKept) {
    CComPtr<IRunningObjectTable> rot;
    ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
    CComPtr<IBaseFilter> a, b;
    LayoutFilter::Create(LayoutFilter::Pins({}), &a);
    LayoutFilter::Create(LayoutFilter::Pins({}), &b);
    DWORD first = 0, second = 0;
    EXPECT_EQ(rot->Register(0, a, item(L"RotTest twin"), &first), S_OK);
    // This is a success code: the second object is registered all the same, with its own cookie
    // that needs its own Revoke.
    EXPECT_EQ(rot->Register(0, b, item(L"RotTest twin"), &second), MK_S_MONIKERALREADYREGISTERED);
    EXPECT_NE(first, second);
    CComPtr<IUnknown> found;
    EXPECT_EQ(rot->GetObject(item(L"RotTest twin"), &found), S_OK);
    // The two pointers are of different interfaces and may differ for one object, so the
    // comparison goes by COM identity. The entry registered first is the one found.
    EXPECT_TRUE(CComPtr<IBaseFilter>(a).IsEqualObject(found));

    int named = 0;
    CComPtr<IEnumMoniker> e;
    ASSERT_EQ(rot->EnumRunning(&e), S_OK);
    // Releasing in the loop step empties the pointer before Next stores into it again. Only this
    // test's name is counted, so other entries in the table do not disturb the result.
    for (CComPtr<IMoniker> mk; e->Next(1, &mk, nullptr) == S_OK; mk.Release())
        named += displayName(mk) == L"!RotTest twin";
    EXPECT_EQ(named, 2);
    EXPECT_EQ(rot->Revoke(first), S_OK);
    EXPECT_EQ(rot->Revoke(second), S_OK);
}

TEST(RunningObjectTable, RefusesMissingArguments) {
    CComPtr<IRunningObjectTable> rot;
    ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
    CComPtr<IBaseFilter> object;
    LayoutFilter::Create(LayoutFilter::Pins({}), &object);
    DWORD cookie = 0;
    // Each call leaves out one argument and keeps the others valid, so the refusal can only come
    // from the missing one.
    EXPECT_EQ(rot->Register(0, nullptr, item(L"x"), &cookie), E_INVALIDARG);
    EXPECT_EQ(rot->Register(0, object, nullptr, &cookie), E_INVALIDARG);
    EXPECT_EQ(rot->Register(0, object, item(L"x"), nullptr), E_INVALIDARG);
    EXPECT_EQ(GetRunningObjectTable(0, nullptr), E_INVALIDARG);
    CComPtr<IMoniker> mk;
    EXPECT_EQ(CreateItemMoniker(L"!", nullptr, &mk), E_INVALIDARG);
}

} // namespace
