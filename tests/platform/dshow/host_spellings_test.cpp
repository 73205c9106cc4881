// The Windows spellings a DirectShow host writes: the forwarding headers and the small helpers.
#include <gtest/gtest.h>

#include <dshow.h>
#include <streams.h>
#include <windows.h>

#include <string>

namespace {
// Exercises the Windows macros and helper functions that host code uses, each through a small call
// whose result is known by value. The error text checks are table-driven: every TextCase is run
// through the one parameterised test.
HRESULT CheckedLength(const int* p) {
    CheckPointer(p, E_POINTER);
    return *p;
}

TEST(HostSpellings, CheckPointerReturnsFromTheCaller) {
    int five = 5;
    EXPECT_EQ(CheckedLength(nullptr), E_POINTER);
    EXPECT_EQ(CheckedLength(&five), 5);
}

TEST(HostSpellings, ZeroMemoryClearsTheBytes) {
    BYTE bytes[4] = {1, 2, 3, 4};
    ZeroMemory(bytes, sizeof bytes);
    // The combined value is zero only if all four bytes are.
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
}

TEST(HostSpellings, DibSizePadsRowsAndIgnoresTheDirection) {
    BITMAPINFOHEADER bi{};
    bi.biWidth = 3;
    bi.biBitCount = 24; // 9 bytes a row, padded to 12
    bi.biHeight = -5;
    // 12 bytes a row times 5 rows gives 60, for the negative height as well as the positive one
    // below.
    EXPECT_EQ(DIBSIZE(bi), 60u);
    bi.biHeight = 5;
    EXPECT_EQ(GetBitmapSize(&bi), 60u);
}

TEST(HostSpellings, IidPpvArgsNamesThePointersInterface) {
    CComPtr<IGraphBuilder> graph;
    ASSERT_EQ(graph.CoCreateInstance(CLSID_FilterGraph), S_OK);
    CComPtr<IMediaControl> control;
    // The macro takes the interface id from the pointer's type, so the two cannot disagree.
    EXPECT_EQ(graph->QueryInterface(IID_PPV_ARGS(&control)), S_OK);
    EXPECT_NE(control, nullptr);
}

struct TextCase {
    const char* name;
    HRESULT hr;
    DWORD maxLen;
    const wchar_t* text;
};
class AMGetErrorTextCase : public ::testing::TestWithParam<TextCase> {};

TEST_P(AMGetErrorTextCase, GivesNameAndValue) {
    const TextCase& c = GetParam();
    // Starts with a character that no expected text begins with, so a call that writes nothing is
    // noticed.
    WCHAR buffer[MAX_ERROR_TEXT_LEN] = {L'?'};
    DWORD n = AMGetErrorText(c.hr, buffer, c.maxLen);
    EXPECT_EQ(std::wstring(buffer), c.text);
    // The returned length leaves out the terminating null.
    EXPECT_EQ(n, std::wstring(c.text).size());
}

// In the last case 7 characters hold the six of E_FAIL and the terminator.
const TextCase kTexts[] = {
    {"Fail", E_FAIL, MAX_ERROR_TEXT_LEN, L"E_FAIL (0x80004005)"},
    {"NotConnected", VFW_E_NOT_CONNECTED, MAX_ERROR_TEXT_LEN, L"VFW_E_NOT_CONNECTED (0x80040209)"},
    {"CutToTheBuffer", E_FAIL, 7, L"E_FAIL"},
};
INSTANTIATE_TEST_SUITE_P(Cases, AMGetErrorTextCase, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostSpellings, AMGetErrorTextWithoutBufferWritesNothing) {
    EXPECT_EQ(AMGetErrorText(E_FAIL, nullptr, 10), 0u);
    char narrow[32];
    // 22 is 9 for the name, 1 for the space and 12 for the value in brackets.
    EXPECT_EQ(AMGetErrorTextA(E_POINTER, narrow, sizeof narrow), 22u);
    EXPECT_STREQ(narrow, "E_POINTER (0x80004003)");
}
} // namespace
