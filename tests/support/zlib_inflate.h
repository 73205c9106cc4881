// zlib's own inflate, as the outside judge of a deflated stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Inflates one whole zlib stream. *pComplete (when given) tells whether the stream ended
// properly and nothing followed it.
std::vector<uint8_t> InflateAll(const uint8_t* data, size_t n, bool* pComplete = nullptr);
