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
    MuxChunk joined({std::span<const uint8_t>(a), std::span<const uint8_t>(), std::span<const uint8_t>(b),
                     std::span<const uint8_t>(c)});
    EXPECT_EQ(Bytes(joined.Data(), joined.Data() + joined.Length()), (Bytes{1, 2, 3, 4, 5, 6}));
    MuxChunk copy = joined;
    EXPECT_NE(copy.Data(), joined.Data());
    MuxChunk moved = std::move(copy);
    EXPECT_EQ(copy.Length(), 0u);
    EXPECT_EQ(moved.Length(), 6u);
}

// A logic whose units are single bytes given on arrival, released lazily as its policy says.
class ByteUnits : public MuxLogic {
  public:
    explicit ByteUnits(size_t perArrival) : m_perArrival(perArrival) {}
    MuxAdd AddVideo(const uint8_t* data, size_t n, bool) override {
        m_waiting.insert(m_waiting.end(), data, data + n);
        return MuxAdd::Queued;
    }
    MuxAdd AddAudio(const uint8_t*, size_t) override { return MuxAdd::Refused; }
    bool EndVideo() override { return true; }
    bool EndAudio() override { return false; }
    size_t Waiting() const { return m_waiting.size(); }

  protected:
    size_t UnitsPerArrival() const override { return m_perArrival; }
    bool UnitReady() const override { return !m_waiting.empty(); }
    void ReleaseUnit() override {
        Output().Push(MuxChunk(1, &m_waiting.front()), true);
        m_waiting.erase(m_waiting.begin());
    }

  private:
    size_t m_perArrival;
    Bytes m_waiting;
};

struct PolicyCase {
    const char* name;
    size_t perArrival;
    size_t samplesAfterArrival;
};
class MuxPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(MuxPolicy, AnArrivalReleasesWhatThePolicyLetsAndTheEndTheRest) {
    ByteUnits logic(GetParam().perArrival);
    const Bytes five = {1, 2, 3, 4, 5};
    logic.AddVideo(five.data(), five.size(), false);
    EXPECT_EQ(DrainSamples(logic, false).size(), GetParam().samplesAfterArrival);
    const auto rest = DrainSamples(logic, true);
    EXPECT_EQ(rest.size(), 5 - GetParam().samplesAfterArrival);
    EXPECT_EQ(logic.Waiting(), 0u);
}

const PolicyCase kPolicies[] = {
    {"OneUnitPerArrival", 1, 1},
    {"TwoUnitsPerArrival", 2, 2},
    {"EveryReadyUnit", MuxLogic::kAllUnits, 5},
};
INSTANTIATE_TEST_SUITE_P(Cases, MuxPolicy, ::testing::ValuesIn(kPolicies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MuxPolicy, NothingIsReleasedUntilASampleIsAtHand) {
    ByteUnits logic(1);
    const uint8_t one = 9;
    logic.AddVideo(&one, 1, false);
    logic.BeginDelivery(false);
    EXPECT_TRUE(logic.SampleWaiting());
    EXPECT_FALSE(logic.SampleDue()) << "asking whether one waits releases nothing";
    EXPECT_EQ(logic.Waiting(), 1u);
    EXPECT_TRUE(logic.SampleReady());
    EXPECT_TRUE(logic.SampleDue());
    EXPECT_EQ(logic.Waiting(), 0u);
}
} // namespace
