// A moving test picture with detail: smooth gradients drifting across, a fine sinusoidal texture,
// and a hard-edged square that moves by a few pixels a frame. Bottom-up RGB32 (B, G, R, 0), rows
// of width x 4 bytes, as the video encoder takes frames.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

inline void fillMovingPattern(uint8_t* frame, int width, int height, int t) {
    const double pi = 3.14159265358979323846;
    int sx = (t * 3) % (width + 32) - 32, sy = (t * 2) % (height + 32) - 32;
    for (int row = 0; row < height; ++row) {
        int y = height - 1 - row; // top-down image row
        uint8_t* p = frame + size_t(row) * width * 4;
        for (int x = 0; x < width; ++x, p += 4) {
            double texture = 40 * std::sin((x + t) * pi / 5) * std::sin((y - t) * pi / 7);
            int r = int(96 + 80 * std::sin((x + 2 * t) * pi / 90) + texture);
            int g = int(128 + 60 * std::cos((y + t) * pi / 70) - texture / 2);
            int b = int(128 + 90 * std::sin((x + y - t) * pi / 120));
            if (x >= sx && x < sx + 32 && y >= sy && y < sy + 32) r = 240, g = 40, b = 30;
            p[0] = uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
            p[1] = uint8_t(g < 0 ? 0 : g > 255 ? 255 : g);
            p[2] = uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
            p[3] = 0;
        }
    }
}

inline std::vector<uint8_t> movingPattern(int width, int height, int t) {
    std::vector<uint8_t> f(size_t(width) * height * 4);
    fillMovingPattern(f.data(), width, height, t);
    return f;
}
