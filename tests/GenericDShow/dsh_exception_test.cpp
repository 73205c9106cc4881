/*
 * Follows a failed step from its HRESULT, text, file and line to the entry in the host's log.
 * Generic holds these four in storage of its own, Dsh::ThrowIfFailed throws one for a failing
 * code, and LogDshException turns it into a single entry of level 2. The text of that entry is the
 * message, a line break, then the code in eight hex digits and its name. A CaptureLog stands in as
 * the log, and its entries are read back after the call.
 */
#include <gtest/gtest.h>

#include "GenericDShow/CommonUtils/DshException.h"
#include "support/capture_log.h"

using Dsh::Exception::Generic;

TEST(DshException, LogsOneLevelTwoEntryWithNameAndPlace) {
    struct Case {
        HRESULT hr;
        const char* text;
        const wchar_t* expected;
    } cases[] = {
        {E_FAIL, "In COrvant_FLV::RenderPins: CreateFlvMux()",
         L"In COrvant_FLV::RenderPins: CreateFlvMux()\r\nHRESULT: 0x80004005: 'E_FAIL'"},
        {E_UNEXPECTED, "Could not create video compressor!",
         L"Could not create video compressor!\r\nHRESULT: 0x8000FFFF: 'E_UNEXPECTED'"},
        {VFW_E_CANNOT_CONNECT, "x", L"x\r\nHRESULT: 0x80040217: 'VFW_E_CANNOT_CONNECT'"},
        {E_OUTOFMEMORY, "m", L"m\r\nHRESULT: 0x8007000E: 'E_OUTOFMEMORY'"},
        {HRESULT(0x80041234), "odd", L"odd\r\nHRESULT: 0x80041234: 'Unknown'"},
        {HRESULT(0x00000007), "low", L"low\r\nHRESULT: 0x00000007: 'Unknown'"},
    };
    // The last two codes have no name in the table. One is a failure and the other a success, so
    // 'Unknown' depends on the lookup and not on the sign, and 7 is still padded to eight digits.
    for (const Case& c : cases) {
        CaptureLog log;
        LogDshException(&log, Generic(c.hr, ".\\Orvantis.cpp", 42, c.text));
        auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, 2);
        EXPECT_EQ(entries[0].text, c.expected);
        EXPECT_EQ(entries[0].file, ".\\Orvantis.cpp");
        EXPECT_EQ(entries[0].line, 42);
    }
}

TEST(DshException, NullTextsGiveEmptyStrings) {
    CaptureLog log;
    Generic e(E_FAIL, nullptr, 7, nullptr);
    EXPECT_TRUE(e.m_strFile.empty());
    EXPECT_TRUE(e.GetMessage().empty());
    // The empty message still gets its line break and code, so the entry starts with \r\n.
    LogDshException(&log, e);
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, L"\r\nHRESULT: 0x80004005: 'E_FAIL'");
    EXPECT_EQ(entries[0].file, "");
    EXPECT_EQ(entries[0].line, 7);
}

TEST(DshException, CopyOutlivesOriginalAndTempTexts) {
    Generic* first;
    {
        std::string file = "file.cpp", text = "a failed step";
        first = new Generic(E_POINTER, file.c_str(), 9, text.c_str());
    }
    Generic copy(*first);
    // The texts passed in are gone since the block above ended, and now the original is too. The
    // copy can pass only with strings of its own.
    delete first;
    EXPECT_EQ(copy.m_strFile, "file.cpp");
    EXPECT_EQ(copy.GetMessage(), L"a failed step");
    EXPECT_EQ(copy.GetLine(), 9);
    EXPECT_EQ(copy.GetHr(), E_POINTER);
}

TEST(DshException, ThrowIfFailedThrowsOnlyOnFailure) {
    EXPECT_NO_THROW(Dsh::ThrowIfFailed(S_OK, "f", 1, "t"));
    // S_FALSE is 1, a success that is not S_OK, so the test must be for failure and not for any
    // value but 0.
    EXPECT_NO_THROW(Dsh::ThrowIfFailed(S_FALSE, "f", 1, "t"));
    try {
        Dsh::ThrowIfFailed(E_INVALIDARG, "f", 3, "bad");
        FAIL() << "no throw";
    } catch (const Generic& e) {
        EXPECT_EQ(e.GetHr(), E_INVALIDARG);
        EXPECT_EQ(e.GetMessage(), L"bad");
    }
}

TEST(DshException, NoLogObjectWritesNothing) {
    EXPECT_NO_FATAL_FAILURE(LogDshException(nullptr, Generic(E_FAIL, "f", 1, "t")));
}

TEST(DshException, TheLogFunctionAnswersToBothItsNames) {
    // Hosts write LogDshException or Dsh::LogDshException; both are the one exported function.
    EXPECT_EQ(&Dsh::LogDshException, &::LogDshException);
    CaptureLog log;
    Dsh::LogDshException(&log, Generic(E_FAIL, ".\\x", 3, "qualified"));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].text, L"qualified\r\nHRESULT: 0x80004005: 'E_FAIL'");
}
