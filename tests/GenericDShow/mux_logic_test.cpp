// The muxers' shared plain layer: the one chunk type, and the delivery policy of MuxLogic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GenericDShow/Mux/MuxLogic.h"
#include "support/mux_drain.h"

namespace {
using Bytes = std::vector<uint8_t>;

TEST(MuxChunk, JoinsPiecesAndCopiesNeverShare) {
    const uint8_t a[] = {1, 2}, b[] = {3}, c[] = {4, 5, 6};
    // The empty span in the middle adds nothing: 2 + 0 + 1 + 3 bytes give a length of 6.
    MuxChunk joined({std::span<const uint8_t>(a), std::span<const uint8_t>(), std::span<const uint8_t>(b),
                     std::span<const uint8_t>(c)});
    EXPECT_EQ(Bytes(joined.Data(), joined.Data() + joined.Length()), (Bytes{1, 2, 3, 4, 5, 6}));
    MuxChunk copy = joined;
    // Different addresses: a copy owns its bytes, so changing or freeing one chunk leaves the
    // other alone.
    EXPECT_NE(copy.Data(), joined.Data());
    MuxChunk moved = std::move(copy);
    // The moved-from chunk is read on purpose; it must be empty, not keep a length without bytes.
    EXPECT_EQ(copy.Length(), 0u);
    EXPECT_EQ(moved.Length(), 6u);
}

// A logic whose units are single bytes given on arrival, released lazily as the policy says.
class ByteUnits : public MuxLogic {
  public:
    // Each byte becomes one unit, so five bytes in one call are five units waiting.
    MuxAdd AddVideo(const uint8_t* data, size_t n, bool) override {
        m_waiting.insert(m_waiting.end(), data, data + n);
        return MuxAdd::Queued;
    }
    MuxAdd AddAudio(const uint8_t*, size_t) override { return MuxAdd::Refused; }
    bool EndVideo() override { return true; }
    bool EndAudio() override { return false; }
    size_t Waiting() const { return m_waiting.size(); }

  protected:
    bool UnitReady() const override { return !m_waiting.empty(); }
    // Requires a waiting unit, since front() on an empty vector is undefined; UnitReady is the
    // matching test.
    void ReleaseUnit() override {
        // The chunk is built before the erase, which moves the remaining bytes down over the one
        // pointed to.
        Output().Push(MuxChunk(1, &m_waiting.front()), true);
        m_waiting.erase(m_waiting.begin());
    }

  private:
    Bytes m_waiting;
};

struct PolicyCase {
    const char* name;
    size_t unitsArrived;
};
class MuxPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(MuxPolicy, AnArrivalReleasesOneUnitAndTheEndTheRest) {
    ByteUnits logic;
    // Units are numbered from 1 so that the first sample can be recognised as the oldest.
    Bytes units(GetParam().unitsArrived);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = uint8_t(i + 1);
    logic.AddVideo(units.data(), units.size(), false);
    const auto first = DrainSamples(logic, false);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], Bytes{1}) << "the oldest unit goes first";
    EXPECT_EQ(DrainSamples(logic, false).size(), units.size() > 1 ? 1u : 0u)
        << "the next delivery, the next one";
    // With five units, two deliveries have taken one each and the end releases the remaining
    // three.
    const auto rest = DrainSamples(logic, true);
    // The sizes are unsigned, so 1 - 2 would wrap to a huge number; the condition gives 0 instead.
    EXPECT_EQ(rest.size(), units.size() > 2 ? units.size() - 2 : 0);
    EXPECT_EQ(logic.Waiting(), 0u);
}

const PolicyCase kPolicies[] = {
    {"OneUnit", 1},
    {"TwoUnits", 2},
    {"FiveUnits", 5},
};
INSTANTIATE_TEST_SUITE_P(Cases, MuxPolicy, ::testing::ValuesIn(kPolicies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MuxPolicy, NothingIsReleasedUntilASampleIsAtHand) {
    ByteUnits logic;
    const uint8_t one = 9;
    logic.AddVideo(&one, 1, false);
    logic.BeginDelivery(false);
    EXPECT_TRUE(logic.SampleWaiting());
    EXPECT_FALSE(logic.SampleDue()) << "asking whether one waits releases nothing";
    EXPECT_EQ(logic.Waiting(), 1u);
    // This call is the one that moves the unit from the logic to the output, so the order of the
    // checks matters: SampleDue is false before it and true after it.
    EXPECT_TRUE(logic.SampleReady());
    EXPECT_TRUE(logic.SampleDue());
    EXPECT_EQ(logic.Waiting(), 0u);
}
} // namespace
