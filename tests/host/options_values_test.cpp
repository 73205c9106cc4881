// Every numeric option with values out of range, of the wrong kind, with trailing text, signs or
// spaces, or missing; flags given a value. Each is refused with the option's own message, and
// the values at the ends of each range are taken.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/host_options.h"

namespace {

// One option with its sample values; each instance of the parameterized test works through one of
// these.
struct OptionCase {
    std::string option;
    std::vector<std::string> refused; // each refused with "bad OPTION 'VALUE'"
    std::vector<std::string> taken;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase. It makes a failure show the option's name.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.option;
}

class OptionValues : public testing::TestWithParam<OptionCase> {};

// Tries each refused value in both spellings, then the accepted ones, and at last the option with
// nothing after it. The output file is always given first, so its absence is never what gets
// reported.
TEST_P(OptionValues, OutOfRangeOrMalformedValuesAreRefusedByName) {
    const OptionCase& c = GetParam();
    for (const std::string& value : c.refused) {
        SCOPED_TRACE("'" + value + "'");
        std::string error;
        EXPECT_FALSE(ParseHostArgs({"-o", "out.flv", c.option, value}, &error));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The range in brackets that may follow, as in "bad --fps '0' (1 to 1000)", is left
        // unchecked.
        EXPECT_EQ(error.rfind("bad " + c.option + " '" + value + "'", 0), 0u) << error;
        // The same with the value after "=".
        EXPECT_FALSE(ParseHostArgs({"-o", "out.flv", c.option + "=" + value}, &error));
        // For the empty value the argument is "--fps=", which has to be reported as a bad value ''
        // and not as a missing one.
        EXPECT_EQ(error.rfind("bad " + c.option + " '" + value + "'", 0), 0u) << error;
    }
    for (const std::string& value : c.taken) {
        SCOPED_TRACE("'" + value + "'");
        std::string error;
        // This shows only that the value is accepted; the number stored is not compared here.
        EXPECT_TRUE(ParseHostArgs({"-o", "out.flv", c.option, value}, &error)) << error;
    }
    std::string error;
    EXPECT_FALSE(ParseHostArgs({"-o", "out.flv", c.option}, &error));
    EXPECT_EQ(error, "option " + c.option + " needs a value");
}

// Text that no whole-number option may accept. It includes numbers with something before or after
// them, twenty nines, which exceed 64 bits, and a lone byte above 127, which is negative where
// char is signed.
const std::vector<std::string> kNotNumbers = {"",    "x",    "10x", "1 0", " 10",    "10 ",
                                              "+10", "0x10", "1e3", "ten", "10.5.1", "99999999999999999999",
                                              "\xff"};

// Takes its list by value and appends the shared one to that copy, so kNotNumbers itself is never
// changed.
std::vector<std::string> NotNumbersAnd(std::vector<std::string> more) {
    more.insert(more.end(), kNotNumbers.begin(), kNotNumbers.end());
    return more;
}

// The values lie on both sides of each limit: --fps takes 1 and 1000 but refuses 0 and 1001. The
// upper limit of --duration is 86400 seconds, one day. --duration and --background list their own
// bad values, since the first accepts fractions and the second reads hex digits.
INSTANTIATE_TEST_SUITE_P(
    Host, OptionValues,
    testing::Values(
        OptionCase{
            "--size",
            NotNumbersAnd({"0x0", "0x240", "320x0", "-320x240", "320x-240", "8193x240", "320x8193",
                           "320x240x1", "320X240", "x240", "320x", "320 x 240", "+320x240", "320x+240"}),
            {"1x1", "8192x8192", "321x241"}},
        OptionCase{"--fps", NotNumbersAnd({"0", "-1", "1001", "25.5", "2147483648"}), {"1", "1000"}},
        OptionCase{
            "--duration",
            {"", "0", "-1", "0.0", "86401", "inf", "nan", "1e3", "0x10", " 5", "5 ", "5s", ".", "1..2", "+5"},
            {"0.001", "86400", "10", ".5", "5."}},
        OptionCase{"--quality", NotNumbersAnd({"-1", "101"}), {"0", "100"}},
        OptionCase{
            "--keyframe", NotNumbersAnd({"-1000001", "1000001", "--5", "-"}), {"-1000000", "0", "1000000"}},
        OptionCase{"--audio-ratio", NotNumbersAnd({"-1", "1001"}), {"0", "1000"}},
        OptionCase{"--audio-quality", NotNumbersAnd({"-1", "10"}), {"0", "9"}},
        OptionCase{"--background",
                   {"", "FFFFF", "FFFFFFF", "GGGGGG", "+FFFFF", "0xFFFF", " FFFFF", "FFFFF "},
                   {"000000", "FFFFFF", "a0B1c2"}}),
    [](const testing::TestParamInfo<OptionCase>& info) {
        // Test names may not contain hyphens, so only letters and digits are kept: "--audio-ratio"
        // becomes "audioratio". Two options that differ only in hyphens would collide.
        std::string name;
        for (char ch : info.param.option)
            if (std::isalnum(static_cast<unsigned char>(ch))) name.push_back(ch);
        return name;
    });

// An "=" after a flag is an error even with nothing behind it, as in "--progress=". An empty
// output name counts as none given, and export types are matched with regard to case, so "FLV" is
// unknown.
TEST(OptionValues, FlagsTakeNoValueAndOtherMisuseIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"-o", "x", "--no-audio=yes"}, "option --no-audio takes no value"},
        {{"-o", "x", "--compress=1"}, "option --compress takes no value"},
        {{"-o", "x", "--progress="}, "option --progress takes no value"},
        {{"-o", "x", "--help=me"}, "option --help takes no value"},
        {{"-o", ""}, "no output file: give -o FILE"},
        {{"--output="}, "no output file: give -o FILE"},
        {{"-o", "x", "--type", ""}, "unknown export type ''"},
        {{"-o", "x", "--type", "FLV"}, "unknown export type 'FLV'"},
        {{"-o", "x", "--type=gif2"}, "unknown export type 'gif2'"},
        {{"-o", "x", "--video"}, "option --video needs a value"},
        {{"-o", "x", "-x"}, "unknown option '-x'"},
        {{"-o", "x", "--"}, "unknown option '--'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseHostArgs(c.args, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // An output name may start with "-" or hold spaces and quotes: it is the value of -o.
    for (const std::string name : {"-out.flv", "a b 'c\" .flv", "--type"}) {
        std::string error;
        // Whatever follows -o is consumed as its value, so even "--type" becomes the file name
        // here and is not read as an option.
        auto o = ParseHostArgs({"-o", name}, &error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->output, name);
    }
}

} // namespace
