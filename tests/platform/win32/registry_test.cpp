// The registry stand-in: written keys and values, and the class keys answered from the class
// registry.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "com/combase.h"
#include "dshow/uuids.h"
#include "win32/registry.h"

namespace {

// GuidToString's result goes between the backslashes as it comes, so the path matches only if that
// text has the form the registry uses for class keys.
std::wstring serverKey(REFCLSID clsid) {
    return L"Software\\Classes\\CLSID\\" + GuidToString(clsid) + L"\\InprocServer32";
}

TEST(Registry, AnswersTheInprocServerOfARegisteredClass) {
    HKEY hk = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, serverKey(CLSID_FilterGraph).c_str(), 0, KEY_READ, &hk),
              ERROR_SUCCESS);
    // With a null data pointer the query copies nothing and reports only the type and the needed
    // size in bytes.
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(hk, nullptr, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    // The size counts the closing NUL: a path of 10 characters needs 11 * sizeof(wchar_t) bytes.
    std::wstring expected;
    ASSERT_TRUE(Platform_ClassModulePath(CLSID_FilterGraph, &expected));
    EXPECT_EQ(size, (expected.size() + 1) * sizeof(wchar_t));

    // Four characters cannot hold the path. The failed call still overwrites smallSize with the
    // full need, so a caller can allocate that much and ask again.
    wchar_t small[4];
    DWORD smallSize = sizeof small;
    EXPECT_EQ(RegQueryValueExW(hk, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(small), &smallSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(smallSize, size);

    // The buffer starts uninitialised, so the comparison below also relies on the query writing
    // the NUL after the four letters.
    wchar_t model[16];
    DWORD modelSize = sizeof model;
    EXPECT_EQ(
        RegQueryValueExW(hk, L"ThreadingModel", nullptr, &type, reinterpret_cast<BYTE*>(model), &modelSize),
        ERROR_SUCCESS);
    EXPECT_STREQ(model, L"Both");
    EXPECT_EQ(RegCloseKey(hk), ERROR_SUCCESS);

    // The same key under HKEY_CLASSES_ROOT, in another case.
    std::wstring lower = L"clsid\\" + GuidToString(CLSID_FilterGraph) + L"\\inprocserver32";
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, lower.c_str(), 0, KEY_READ, &hk), ERROR_SUCCESS);
    RegCloseKey(hk);
}

DEFINE_GUID(kNone, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);

TEST(Registry, KeysThatAreNotThere) {
    // A non-null start value lets the check below prove that a failed open clears the handle.
    HKEY hk = reinterpret_cast<HKEY>(0x1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, serverKey(kNone).c_str(), 0, KEY_READ, &hk),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(hk, nullptr);
    // A malformed class id must end as a missing key, not as another kind of error.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\not-a-guid\\InprocServer32", 0,
                            KEY_READ, &hk),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Orvantis Test", 0, KEY_READ, &hk),
              ERROR_FILE_NOT_FOUND);
}

TEST(Registry, WrittenValuesAreReadBackUntilTheKeyIsDeleted) {
    HKEY hk = nullptr;
    DWORD disposition = 0;
    // REG_CREATED_NEW_KEY is reported only if the key was absent, so this test depends on no
    // earlier run leaving it behind.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvantis Test\\Values", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &hk, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    DWORD number = 42;
    EXPECT_EQ(RegSetValueExW(hk, L"Answer", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    RegCloseKey(hk);

    // Opening again after the close shows that the value belongs to the key, not to the handle
    // that wrote it, and that key names ignore case.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\orvantis test\\values", 0, KEY_READ, &hk),
              ERROR_SUCCESS);
    DWORD got = 0, size = sizeof got, type = 0;
    EXPECT_EQ(RegQueryValueExW(hk, L"ANSWER", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(got, 42u);
    EXPECT_EQ(RegQueryValueExW(hk, L"Missing", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(hk);

    // Deleting the key also lets the test be repeated in one process, since otherwise the creation
    // above would find an existing key.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Orvantis Test\\Values"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvantis Test\\Values", 0, KEY_READ, &hk),
              ERROR_FILE_NOT_FOUND);
}

} // namespace
