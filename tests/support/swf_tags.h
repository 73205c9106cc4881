// Reads a run of SWF tags back (record header, body), for tests that look at what was built.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct SwfTagRecord {
    uint16_t code = 0;
    int headerLength = 0; // 2 or 6
    std::vector<uint8_t> body;
};

// Splits n bytes into tags; false when a header or body runs past the end.
bool ParseSwfTags(const uint8_t* data, size_t n, std::vector<SwfTagRecord>* out);
