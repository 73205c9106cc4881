// File names as the library takes them: Unicode text. The host's own file functions take any
// bytes, but a name handed to the library must survive the trip through a wide string.
#pragma once
#include <string>

// Whether text is well-formed UTF-8 (no stray continuation bytes, no overlong forms, no
// surrogates).
bool IsUtf8(const std::string& text);
// The number of characters of well-formed UTF-8 text.
size_t Utf8Length(const std::string& text);
// text with every byte that is not part of well-formed UTF-8 shown as \xNN, for a message.
std::string ShownName(const std::string& text);
// The longest start of text of at most maxBytes bytes that ends on a character boundary.
std::string Utf8Prefix(const std::string& text, size_t maxBytes);
