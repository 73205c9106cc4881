// The system device enumerator, its monikers and property bags, and the VARIANT and BSTR they
// hand out.
#include <gtest/gtest.h>

#include "support/test_devices.h"

namespace {

// The two categories end in 01 and 02, the two classes in 11 and 12. The empty-category test needs
// kCategory to hold no device when it starts, so whatever another test registers there has to be
// gone by that test's end.
DEFINE_GUID(kCategory, 0x5E2B9A40, 0x1C77, 0x4D12, 0xA3, 0x0F, 0x61, 0x8E, 0x2D, 0x90, 0x44, 0x01);
DEFINE_GUID(kOther, 0x5E2B9A40, 0x1C77, 0x4D12, 0xA3, 0x0F, 0x61, 0x8E, 0x2D, 0x90, 0x44, 0x02);
DEFINE_GUID(kClassA, 0x5E2B9A40, 0x1C77, 0x4D12, 0xA3, 0x0F, 0x61, 0x8E, 0x2D, 0x90, 0x44, 0x11);
DEFINE_GUID(kClassB, 0x5E2B9A40, 0x1C77, 0x4D12, 0xA3, 0x0F, 0x61, 0x8E, 0x2D, 0x90, 0x44, 0x12);

// Goes through the moniker's property bag, the way an application finds the name to show. The
// checks are EXPECT because ASSERT returns without a value and so does not compile in a function
// that returns one.
std::wstring friendlyName(IMoniker* m) {
    CComPtr<IPropertyBag> bag;
    EXPECT_EQ(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
    VARIANT v;
    // Read looks at the type already in the variant, so it has to start as VT_EMPTY; a leftover
    // type would be taken as a request for that type.
    VariantInit(&v);
    EXPECT_EQ(bag->Read(L"FriendlyName", &v, nullptr), S_OK);
    // The text is copied here because VariantClear frees the BSTR.
    std::wstring name = v.vt == VT_BSTR ? v.bstrVal : L"";
    VariantClear(&v);
    return name;
}

TEST(SystemDeviceEnum, EnumeratesACategoryInRegistrationOrder) {
    ScopedDevice a(kCategory, L"Codec A", kClassA, &ObjectCounter<11>::Create);
    ScopedDevice b(kCategory, L"Codec B", kClassB, &ObjectCounter<12>::Create);
    // Shares its class with the first device but sits in another category, so it would show up
    // below if the enumerator did not filter by category.
    ScopedDevice elsewhere(kOther, L"Elsewhere", kClassA, nullptr);
    CComPtr<ICreateDevEnum> devices;
    ASSERT_EQ(devices.CoCreateInstance(CLSID_SystemDeviceEnum), S_OK);
    CComPtr<IEnumMoniker> e;
    ASSERT_EQ(devices->CreateClassEnumerator(kCategory, &e, 0), S_OK);

    // Next hands over one reference for each moniker it stores; these are plain pointers, so both
    // are released by hand further down.
    IMoniker* two[2] = {};
    ULONG n = 0;
    ASSERT_EQ(e->Next(2, two, &n), S_OK);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(friendlyName(two[0]), L"Codec A");
    EXPECT_EQ(friendlyName(two[1]), L"Codec B");

    // The counters are compared with their values at this point, so objects made earlier do not
    // matter. Binding the second moniker must make one object of its class and none of the
    // first's.
    int aMade = ObjectCounter<11>::made(), bMade = ObjectCounter<12>::made();
    CComPtr<IBaseFilter> f;
    ASSERT_EQ(two[1]->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
    EXPECT_EQ(ObjectCounter<12>::made(), bMade + 1);
    EXPECT_EQ(ObjectCounter<11>::made(), aMade);
    LPOLESTR display = nullptr;
    ASSERT_EQ(two[0]->GetDisplayName(nullptr, nullptr, &display), S_OK);
    // The display name is "@device:", the category's GUID as text, a backslash and the friendly
    // name. The string belongs to the caller, who frees it with CoTaskMemFree.
    EXPECT_EQ(std::wstring(display), L"@device:" + GuidToString(kCategory) + L"\\Codec A");
    CoTaskMemFree(display);

    // The bag also names the class; a name it does not hold is an error.
    CComPtr<IPropertyBag> bag;
    two[1]->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag));
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(bag->Read(L"CLSID", &v, nullptr), S_OK);
    EXPECT_EQ(std::wstring(v.bstrVal), GuidToString(kClassB));
    VariantClear(&v);
    EXPECT_EQ(bag->Read(L"Merit", &v, nullptr), E_INVALIDARG);
    // A type set before Read asks for that type. The name is a string and is not converted to an
    // integer, so the call fails.
    v.vt = VT_I4;
    EXPECT_EQ(bag->Read(L"FriendlyName", &v, nullptr), DISP_E_TYPEMISMATCH);
    two[0]->Release();
    two[1]->Release();

    IMoniker* more = nullptr;
    EXPECT_EQ(e->Next(1, &more, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(e->Reset(), S_OK);
    // Only two monikers follow the Reset, so skipping three runs off the end. The next Reset
    // matters because a clone starts at the position of its original.
    EXPECT_EQ(e->Skip(3), S_FALSE);
    e->Reset();
    CComPtr<IEnumMoniker> copy;
    ASSERT_EQ(e->Clone(&copy), S_OK);
    CComPtr<IMoniker> first;
    ASSERT_EQ(copy->Next(1, &first, nullptr), S_OK);
    EXPECT_EQ(friendlyName(first), L"Codec A");
}

TEST(SystemDeviceEnum, AnEmptyCategoryGivesNoEnumerator) {
    CComPtr<ICreateDevEnum> devices;
    ASSERT_EQ(devices.CoCreateInstance(CLSID_SystemDeviceEnum), S_OK);
    CComPtr<IEnumMoniker> e;
    EXPECT_EQ(devices->CreateClassEnumerator(kCategory, &e, 0), S_FALSE);
    // S_FALSE passes SUCCEEDED, so a caller has to check for S_OK or for the null pointer before
    // using the enumerator.
    EXPECT_EQ(e, nullptr);
    // A category whose last device has been unregistered must answer like one that never had any.
    DWORD cookie = Platform_RegisterDevice(kCategory, L"Gone", kClassA, MERIT_NORMAL);
    Platform_UnregisterDevice(cookie);
    EXPECT_EQ(devices->CreateClassEnumerator(kCategory, &e, 0), S_FALSE);
    // Zero is the answer for a refused registration, here one without a name.
    EXPECT_EQ(Platform_RegisterDevice(kCategory, nullptr, kClassA, MERIT_NORMAL), 0u);
}

TEST(SystemDeviceEnum, TheSystemFiltersAreInTheLegacyCategory) {
    std::vector<DeviceInfo> legacy = Platform_EnumDevices(CLSID_LegacyAmFilterCategory);
    // Returns a pointer into the vector above, valid only while that vector lives unchanged.
    auto find = [&](const wchar_t* name) -> const DeviceInfo* {
        for (const DeviceInfo& d : legacy)
            if (d.friendlyName == name) return &d;
        return nullptr;
    };
    const DeviceInfo* null = find(L"Null Renderer");
    const DeviceInfo* colour = find(L"Color Space Converter");
    ASSERT_TRUE(null && colour);
    EXPECT_EQ(null->clsid, CLSID_NullRenderer);
    // Automatic connection passes over filters of this merit, so the null renderer is used only
    // when asked for; the colour converter has to rank above it.
    EXPECT_EQ(null->merit, DWORD(MERIT_DO_NOT_USE));
    EXPECT_EQ(colour->clsid, CLSID_Colour);
    EXPECT_GT(colour->merit, DWORD(MERIT_DO_NOT_USE));
}

TEST(Variant, BstrKeepsItsLengthAndVariantsOwnTheirStrings) {
    BSTR b = SysAllocString(L"Null Renderer");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 13u);
    // Counted through sizeof(OLECHAR) because the width of a wide character depends on the
    // platform: 26 bytes at two each, 52 at four.
    EXPECT_EQ(SysStringByteLen(b), 13u * sizeof(OLECHAR));
    EXPECT_STREQ(b, L"Null Renderer");
    BSTR part = SysAllocStringLen(L"Null Renderer", 4);
    EXPECT_STREQ(part, L"Null");
    BSTR blank = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(SysStringLen(blank), 3u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(part);
    SysFreeString(blank);
    SysFreeString(nullptr);

    VARIANT v, copy;
    VariantInit(&v);
    VariantInit(&copy);
    EXPECT_EQ(v.vt, VT_EMPTY);
    v.vt = VT_BSTR;
    // The variant owns the string from here on. VariantClear(&v) frees it, so b gets no
    // SysFreeString of its own.
    v.bstrVal = b;
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    // The copy has its own string, which is why both variants are cleared.
    EXPECT_NE(copy.bstrVal, v.bstrVal);
    EXPECT_STREQ(copy.bstrVal, L"Null Renderer");
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

} // namespace
