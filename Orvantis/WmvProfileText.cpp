/*
 * Decodes a profile's raw bytes into wide characters and fills the frame size into its
 * placeholders; the two steps share no state.
 */
#include "Orvantis/WmvProfileText.h"

std::wstring ProfileTextFromBytes(const uint8_t* data, size_t size) {
    std::wstring text;
    if (!data) return text;
    text.reserve(size / 2 + 1);
    for (size_t i = 0; i < size; i += 2) {
        const uint32_t unit = uint32_t(data[i]) | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0u);
        if (unit == 0) break;
        // Bytes 3D D8 00 DE give the units D83D and DE00, so the value is 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < size) {
            const uint32_t low = uint32_t(data[i + 2]) | uint32_t(data[i + 3]) << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                text.push_back(wchar_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        text.push_back(wchar_t(unit));
    }
    return text;
}

namespace {
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // The search resumes behind the inserted text, so a replacement is not scanned again.
    for (size_t pos = text.find(from); pos != std::wstring::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}
} // namespace

std::wstring ReplaceImageSize(std::wstring text, long width, long height) {
    ReplaceAll(text, L"%IMAGE_WIDTH%", std::to_wstring(width));
    ReplaceAll(text, L"%IMAGE_HEIGHT%", std::to_wstring(height));
    return text;
}
