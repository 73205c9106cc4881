// The text of a WMV profile file: its UTF-16 little-endian bytes taken as text, and the frame
// size written into the placeholders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The bytes as UTF-16 little-endian code units from the first byte, up to the first NUL unit or
// the end of the data (an odd last byte forms a unit with a zero high byte; a byte-order mark
// stays in the text). Surrogate pairs become one character; a lone surrogate stays as it is.
std::wstring ProfileTextFromBytes(const uint8_t* data, size_t size);

// Every "%IMAGE_WIDTH%" replaced by the decimal width, then every "%IMAGE_HEIGHT%" by the
// height (left to right, case-sensitive, a minus sign for negative values).
std::wstring ReplaceImageSize(std::wstring text, long width, long height);
