// The frame rate that a frame duration in 100-ns units (a VIDEOINFOHEADER's AvgTimePerFrame)
// stands for, as the time base of a coder or a container: the duration of one frame as the
// fraction num / den of a second.
//
// A duration in whole 100-ns units cannot hold most rates exactly (30 fps is 333,333.3 units,
// 30000/1001 fps 333,666.7), so a duration within one unit of an integer rate n gives 1 / n and
// one within one unit of the NTSC rate n * 1000 / 1001 gives 1001 / (n * 1000), whether the
// duration was rounded or truncated. Any other duration is reduced exactly, or approximated as
// closely as terms of at most maxTerm allow. A duration of 0 or less stands for 25 fps.
#pragma once
#include <cstdint>

struct FrameTimeBase {
    int num = 1;
    int den = 25;
    // Whether the fraction is the duration itself or one of the rates above, not an approximation.
    bool exact = true;
};

FrameTimeBase FrameTimeBaseOf(int64_t avgTimePerFrame, int maxTerm);
