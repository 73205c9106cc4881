// Bits gathered per unit and appended to a tag give the bytes of writing every field into the tag
// in turn, whatever the alignment at which a unit starts and ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "VideoEncoder/h263_unit_bits.h"

namespace {

struct OwnedTag {
    TAG tag{};
    OwnedTag() {
        tag.data = static_cast<U8*>(std::malloc(16));
        tag.memsize = 16;
    }
    ~OwnedTag() { std::free(tag.data); }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(tag.data), tag.len); }
};

TEST(UnitBits, AppendedUnitsGiveTheBytesOfDirectWriting) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        OwnedTag direct, picture;
        swf_SetBits(&direct.tag, 1, trial % 13); // a header of any length
        swf_SetBits(&picture.tag, 1, trial % 13);
        UnitBits unit;
        const int units = 1 + int(random() % 5);
        for (int u = 0; u < units; ++u) {
            TAG* bits = unit.reset();
            const int fields = int(random() % 40); // some units are empty
            for (int f = 0; f < fields; ++f) {
                int n = int(random() % 33);
                U32 v = U32(random());
                swf_SetBits(&direct.tag, v, n);
                swf_SetBits(bits, v, n);
            }
            unit.appendTo(&picture.tag);
        }
        ASSERT_EQ(picture.bytes(), direct.bytes()) << "trial " << trial;
        ASSERT_EQ(picture.tag.writeBit, direct.tag.writeBit) << "trial " << trial;
    }
}

} // namespace
