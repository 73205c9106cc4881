/*
 * Prints the byte count, then the bytes as upper-case hex pairs, starting an indented line every
 * 16 bytes.
 */
#include "support/hex.h"

void PrintTo(const HexBytes& hex, std::ostream* os) {
    static const char kDigits[] = "0123456789ABCDEF";
    *os << hex.bytes.size() << " bytes";
    for (size_t i = 0; i < hex.bytes.size(); ++i) {
        *os << (i % 16 == 0 ? "\n  " : " ") << kDigits[hex.bytes[i] >> 4] << kDigits[hex.bytes[i] & 15];
    }
}
