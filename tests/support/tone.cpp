/*
 * Makes sine and silence as interleaved PCM bytes and measures decoded sound as doubles.
 * LeftChannel turns bytes into samples; ToneShare then divides the power at one frequency by the
 * mean square from Rms.
 */
#include "support/tone.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kRate = 44100.0;
}

std::vector<uint8_t> StereoTonePcm(size_t frames, double hz, double amplitude, size_t firstFrame) {
    std::vector<uint8_t> pcm(frames * 4);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(firstFrame + i) / kRate;
        // The amplitude is in sample units and must stay within 32,767 to fit int16_t.
        const auto v = uint16_t(int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * t))));
        pcm[4 * i] = pcm[4 * i + 2] = uint8_t(v);
        pcm[4 * i + 1] = pcm[4 * i + 3] = uint8_t(v >> 8);
    }
    return pcm;
}

std::vector<uint8_t> StereoSilencePcm(size_t frames) {
    return std::vector<uint8_t>(frames * 4, 0);
}

std::vector<double> LeftChannel(const std::string& s16le) {
    // Bytes after the last whole frame are dropped: 10 bytes give 2 samples.
    std::vector<double> x(s16le.size() / 4);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = int16_t(uint16_t(uint8_t(s16le[4 * i]) | uint8_t(s16le[4 * i + 1]) << 8));
    return x;
}

double Rms(const std::vector<double>& x, size_t first, size_t n) {
    // An empty or overlong range counts as silence, which also spares ToneShare a division by
    // zero.
    if (n == 0 || first + n > x.size()) return 0;
    double sum = 0;
    for (size_t i = first; i < first + n; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / double(n));
}

double ToneShare(const std::vector<double>& x, size_t first, size_t n, double hz) {
    const double rms = Rms(x, first, n);
    if (rms == 0) return 0;
    // Goertzel: the signal's component at hz.
    const double w = 2 * std::numbers::pi * hz / kRate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < first + n; ++i) {
        const double s = x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2; // |X(hz)|^2
    // A sine of amplitude A over whole periods has |X| = A * n / 2, so this gives A * A / 2, its
    // mean square, and the share is 1.
    const double tonePower = 2 * power / (double(n) * double(n));
    return tonePower / (rms * rms);
}
