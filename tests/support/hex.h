// Byte checks that read like hex tables: EXPECT_EQ(Hex(got), Hex({0x85, 0x06, 0x02})) prints both
// sides as "85 06 02 ..." (16 bytes a line) instead of gtest's decimal vectors.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

struct HexBytes {
    std::vector<uint8_t> bytes;
    bool operator==(const HexBytes&) const = default;
};

inline HexBytes Hex(std::vector<uint8_t> bytes) {
    return HexBytes{std::move(bytes)};
}
inline HexBytes Hex(std::initializer_list<uint8_t> bytes) {
    return HexBytes{std::vector<uint8_t>(bytes)};
}
inline HexBytes Hex(const uint8_t* data, size_t n) {
    return HexBytes{std::vector<uint8_t>(data, data + n)};
}

// gtest's printer for HexBytes.
void PrintTo(const HexBytes& hex, std::ostream* os);
