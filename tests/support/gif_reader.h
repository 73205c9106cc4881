// An animated GIF as giflib's decoder reads it: screen size, and per frame its delay and its
// pixels as colours (0x00RRGGBB, top row first).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GifFrameRead {
    int delay = -1; // hundredths of a second; -1 without a graphics control block
    std::vector<uint32_t> colours;
};

struct GifRead {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<GifFrameRead> frames;
};

GifRead ReadGif(const std::string& path);
