/*
 * Steps through a byte string one UTF-8 character at a time to check it, count it, make it
 * printable or cut it to a size. A single helper judges the character at a position, and the four
 * public functions advance by the length it returns. On a 0 the check fails at once, while the
 * others take one byte, so their loops end on malformed text too.
 */
#include "file_names.h"

#include <cstdint>
#include <cstdio>

namespace {
// The length of the well-formed UTF-8 character at text[i], or 0 when there is none.
size_t CharLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t b = byte(i);
    if (b < 0x80) return 1;
    size_t n;
    uint32_t c;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, c = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, c = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, c = b & 0x07;
    else
        return 0;
    // Keeps the loop below inside the string when the text ends in mid-character.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = c << 6 | (byte(i + k) & 0x3F);
    }
    // The lead byte alone lets some overlong forms through: E0 80 80 gets here with c = 0.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}
} // namespace

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

size_t Utf8Length(const std::string& text) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++chars) {
        const size_t n = CharLength(text, i);
        i += n ? n : 1;
    }
    return chars;
}

std::string ShownName(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text, i);
        // Control characters and DEL are escaped as well, so a newline shows as \x0A.
        if (n && uint8_t(text[i]) >= 0x20 && text[i] != 0x7F) {
            shown.append(text, i, n);
            i += n;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(text[i])));
            shown += hex;
            ++i;
        }
    }
    return shown;
}

std::string Utf8Prefix(const std::string& text, size_t maxBytes) {
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text, i);
        const size_t step = n ? n : 1;
        // For "a" and a three-byte character with maxBytes 3, 1 + 3 exceeds 3, so only "a" is
        // kept.
        if (i + step > maxBytes) break;
        i += step;
        end = i;
    }
    return text.substr(0, end);
}
