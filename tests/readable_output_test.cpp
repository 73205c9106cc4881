// What the tests print when a check fails: HRESULTs by name and value, bytes as hex tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "support/hex.h"
#include "support/hresult_matchers.h"

namespace {
TEST(ReadableOutput, HresultsPrintTheirNameAndValue) {
    EXPECT_EQ(HrText(E_FAIL), "E_FAIL (0x80004005)");
    EXPECT_EQ(HrText(S_OK), "S_OK (0x00000000)");
    EXPECT_EQ(::testing::DescribeMatcher<HRESULT>(IsHr(E_POINTER)), "is E_POINTER (0x80004003)");
    ::testing::StringMatchResultListener listener;
    // A bare HRESULT is only an integer to gtest, so the matcher itself has to put the name of the
    // mismatched value into the listener.
    EXPECT_FALSE(::testing::ExplainMatchResult(IsHr(S_OK), E_FAIL, &listener));
    EXPECT_EQ(listener.str(), "which is E_FAIL (0x80004005)");
    EXPECT_THAT(S_FALSE, IsHr(S_FALSE));
}

TEST(ReadableOutput, BytesPrintAsAHexTable) {
    std::vector<uint8_t> bytes(18);
    // Eighteen bytes fill one row of sixteen and start a second. The cast wraps at i = 16, where
    // 0xF0 + 16 = 0x100 becomes 00.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(0xF0 + i);
    EXPECT_EQ(::testing::PrintToString(Hex(bytes)),
              "18 bytes\n  F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF\n  00 01");
    EXPECT_EQ(Hex({0x85, 0x06}), Hex(std::vector<uint8_t>{0x85, 0x06}));
}
} // namespace
