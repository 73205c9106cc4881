#include "support/zlib_inflate.h"

#include <zlib.h>

std::vector<uint8_t> InflateAll(const uint8_t* data, size_t n, bool* pComplete) {
    std::vector<uint8_t> out;
    z_stream zs{};
    int r = inflateInit(&zs);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(n);
    uint8_t buffer[65536];
    while (r == Z_OK) {
        zs.next_out = buffer;
        zs.avail_out = sizeof buffer;
        r = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - zs.avail_out));
    }
    if (pComplete) *pComplete = r == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return out;
}
