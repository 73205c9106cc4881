// A one-line progress bar on standard error, drawn only when that is a terminal.
#pragma once
#include <chrono>

class ProgressBar {
  public:
    explicit ProgressBar(long total);
    void Update(long done);
    void Finish(long done);

  private:
    void draw(long done, bool last);
    long m_total;
    bool m_enabled;
    std::chrono::steady_clock::time_point m_start;
};
