// The thread's COM error information: what a failing call leaves for its caller, taken once, and
// each thread's own.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "com/comptr.h"
#include "com/errorinfo.h"
#include "mfc/cstring.h"

namespace {

CComPtr<IErrorInfo> Made(const wchar_t* description) {
    CComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    EXPECT_EQ(create->SetDescription(description), S_OK);
    EXPECT_EQ(create->SetSource(L"Test"), S_OK);
    return CComQIPtr<IErrorInfo>(create);
}

// The description of the thread's error information, taken; "(none)" when there is none.
std::string Taken() {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK) return "(none)";
    BSTR text = nullptr;
    EXPECT_EQ(info->GetDescription(&text), S_OK);
    std::string s = CStringW(text).ToUtf8();
    SysFreeString(text);
    return s;
}

TEST(ErrorInfo, SetTakenOnceReplacedAndClearedPerThread) {
    EXPECT_EQ(Taken(), "(none)");
    EXPECT_EQ(SetErrorInfo(0, Made(L"first")), S_OK);
    EXPECT_EQ(SetErrorInfo(0, Made(L"second")), S_OK);
    EXPECT_EQ(Taken(), "second");
    EXPECT_EQ(Taken(), "(none)");
    SetErrorInfo(0, Made(L"cleared"));
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Taken(), "(none)");
    // Another thread sees none of this thread's, and keeps its own.
    SetErrorInfo(0, Made(L"mine"));
    std::string other;
    std::thread([&] {
        other = Taken();
        SetErrorInfo(0, Made(L"left at the thread's end"));
    }).join();
    EXPECT_EQ(other, "(none)");
    EXPECT_EQ(Taken(), "mine");
    CComPtr<IErrorInfo> info = Made(L"x");
    BSTR source = nullptr;
    EXPECT_EQ(info->GetSource(&source), S_OK);
    EXPECT_EQ(CStringW(source).ToUtf8(), "Test");
    SysFreeString(source);
    EXPECT_EQ(GetErrorInfo(0, nullptr), E_POINTER);
    EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);
}

} // namespace
