// Pictures compared the way a decoder shows them: 4:2:0 planes, in the H.263 coder's colour space,
// and their PSNR.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "VideoEncoder/h263_types.h"

struct Psnr {
    double sum = 0;
    size_t count = 0;
    void add(int a, int b) {
        sum += double(a - b) * (a - b);
        ++count;
    }
    double db() const;
};

// A 4:2:0 picture of w x h as ffmpeg writes yuv420p.
struct Planes {
    int w = 0, h = 0;
    std::vector<int> y, u, v;
    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
};

// A coder picture (full chroma) seen as 4:2:0 the way the coder subsamples: the mean of 2 x 2.
Planes fromPicture(const YUV* pic, int linex, int w, int h);
// The source frame (bottom-up RGB32 of width x height) in the coder's colour space, padded white
// to w x h as the coder pads it.
Planes fromFrame(const std::vector<uint8_t>& frame, int width, int height, int w, int h);
// The frames of ffmpeg's rawvideo yuv420p output of w x h pictures.
std::vector<Planes> splitYuv420(const std::string& raw, int w, int h);
// PSNR of a's region of width x height (chroma to its rounded-up half) against b, all planes.
double compare(const Planes& a, const Planes& b, int width, int height);
