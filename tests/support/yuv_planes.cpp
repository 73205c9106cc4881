#include "support/yuv_planes.h"

#include <cmath>

#include "VideoEncoder/h263_picture.h"

double Psnr::db() const {
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(count) / sum);
}

Planes fromPicture(const YUV* pic, int linex, int w, int h) {
    Planes p;
    p.w = w;
    p.h = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.y.push_back(pic[y * linex + x].y);
    for (int y = 0; y < p.ch(); ++y)
        for (int x = 0; x < p.cw(); ++x) {
            const YUV* a = pic + 2 * y * linex + 2 * x;
            const YUV* b = a + linex;
            p.u.push_back((a[0].u + a[1].u + b[0].u + b[1].u) / 4);
            p.v.push_back((a[0].v + a[1].v + b[0].v + b[1].v) / 4);
        }
    return p;
}

Planes fromFrame(const std::vector<uint8_t>& frame, int width, int height, int w, int h) {
    std::vector<YUV> pic(size_t(w) * h + 1024, YUV{255, 128, 128});
    rgb2yuv(pic.data(), frame.data(), w, width, width, height);
    return fromPicture(pic.data(), w, w, h);
}

std::vector<Planes> splitYuv420(const std::string& raw, int w, int h) {
    std::vector<Planes> frames;
    Planes shape;
    shape.w = w;
    shape.h = h;
    size_t ysize = size_t(w) * h, csize = size_t(shape.cw()) * shape.ch();
    for (size_t at = 0; at + ysize + 2 * csize <= raw.size(); at += ysize + 2 * csize) {
        Planes p = shape;
        auto take = [&](std::vector<int>& plane, size_t from, size_t n) {
            for (size_t i = 0; i < n; ++i)
                plane.push_back(uint8_t(raw[from + i]));
        };
        take(p.y, at, ysize);
        take(p.u, at + ysize, csize);
        take(p.v, at + ysize + csize, csize);
        frames.push_back(p);
    }
    return frames;
}

double compare(const Planes& a, const Planes& b, int width, int height) {
    Psnr s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.add(a.y[y * a.w + x], b.y[y * b.w + x]);
    for (int y = 0; y < (height + 1) / 2; ++y)
        for (int x = 0; x < (width + 1) / 2; ++x) {
            s.add(a.u[y * a.cw() + x], b.u[y * b.cw() + x]);
            s.add(a.v[y * a.cw() + x], b.v[y * b.cw() + x]);
        }
    return s.db();
}
