// YUV4MPEG2 files for the sample host's tests, built byte by byte so that each can be damaged
// in one known way.
#pragma once
#include <string>

struct Y4mSpec {
    int width = 64, height = 48, frames = 10;
    std::string rate = "25:1";      // the F tag's value
    std::string colour = "420jpeg"; // the C tag's value
};

enum class Y4mDamage {
    None,
    LastFrameCut,       // the last frame ends half-way through its pictures
    GarbageFrameHeader, // the fourth frame's "FRAME" is overwritten
    NarrowerFrames,     // the frames are two pixels narrower than the header says
    HeaderOnly,         // the stream header and no frame at all
};

// The file's bytes: a moving 8-bit 4:2:0 picture per frame.
std::string Y4mBytes(const Y4mSpec& spec, Y4mDamage damage = Y4mDamage::None);
// A readable name for a damage, for test names.
std::string DamageName(Y4mDamage damage);
