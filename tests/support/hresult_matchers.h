// HRESULTs in test output by name and value, as "E_FAIL (0x80004005)" rather than -2147467259:
//
//     EXPECT_THAT(pin->Receive(sample), IsHr(S_OK));
//     EXPECT_EQ(HrText(hr), HrText(E_POINTER));
#pragma once
#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "win32/hresult.h"

// "E_FAIL (0x80004005)"; an unknown code as "Unknown (0x...)".
std::string HrText(HRESULT hr);

// Matches exactly the expected HRESULT and names both sides when it does not.
class HrMatcher {
  public:
    using is_gtest_matcher = void;
    explicit HrMatcher(HRESULT expected) : m_expected(expected) {}
    bool MatchAndExplain(HRESULT actual, std::ostream* os) const {
        if (os) *os << "which is " << HrText(actual);
        return actual == m_expected;
    }
    void DescribeTo(std::ostream* os) const { *os << "is " << HrText(m_expected); }
    void DescribeNegationTo(std::ostream* os) const { *os << "is not " << HrText(m_expected); }

  private:
    HRESULT m_expected;
};

inline HrMatcher IsHr(HRESULT expected) {
    return HrMatcher(expected);
}
