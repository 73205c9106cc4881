#include "progress.h"

#include <cstdio>
#include <unistd.h>

ProgressBar::ProgressBar(long total)
    : m_total(total), m_enabled(isatty(STDERR_FILENO) == 1), m_start(std::chrono::steady_clock::now()) {}

void ProgressBar::Update(long done) {
    if (m_enabled) draw(done, false);
}

void ProgressBar::Finish(long done) {
    if (m_enabled) draw(done, true);
}

void ProgressBar::draw(long done, bool last) {
    const int width = 30;
    double f = m_total > 0 ? double(done) / double(m_total) : 1.0;
    if (f > 1) f = 1;
    int filled = int(f * width);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    char bar[width + 1];
    for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[width] = 0;
    std::fprintf(stderr, "\r[%s] %ld/%ld frames  %.1f s%s", bar, done, m_total, seconds, last ? "\n" : "");
    std::fflush(stderr);
}
