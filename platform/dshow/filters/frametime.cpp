#include "dshow/filters/frametime.h"

#include <cmath>
#include <cstdlib>

extern "C" {
#include <libavutil/rational.h>
}

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
// A second of 1001/1000 seconds: n NTSC frames last n * kNtscSecond / rate units.
constexpr int64_t kNtscUnits = kUnitsPerSecond * 1001 / 1000;

// The rate r with units / r within one unit of duration, or 0.
int64_t RateWithin(int64_t units, int64_t duration) {
    const int64_t r = (units + duration / 2) / duration;
    if (r < 1) return 0;
    // |duration - units / r| < 1, in integers.
    return std::llabs(r * duration - units) < r ? r : 0;
}

} // namespace

FrameTimeBase FrameTimeBaseOf(int64_t avgTimePerFrame, int maxTerm) {
    const int64_t duration = avgTimePerFrame > 0 ? avgTimePerFrame : kUnitsPerSecond / 25;
    FrameTimeBase tb;
    if (const int64_t n = RateWithin(kUnitsPerSecond, duration); n && n <= maxTerm) {
        tb.num = 1;
        tb.den = int(n);
        return tb;
    }
    if (const int64_t n = RateWithin(kNtscUnits, duration); n && n * 1000 <= maxTerm) {
        tb.num = 1001;
        tb.den = int(n * 1000);
        return tb;
    }
    tb.exact = av_reduce(&tb.num, &tb.den, duration, kUnitsPerSecond, maxTerm) != 0;
    // A duration too short or too long for the terms: the nearest that they can hold.
    if (tb.num < 1) tb = {1, maxTerm, false};
    if (tb.den < 1) tb = {maxTerm, 1, false};
    return tb;
}
