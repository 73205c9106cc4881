// How far a writer's finishing work has come once every frame is in, judged by the process's
// own read and write counts (/proc/self/io). It fits a writer that stores its frames while they
// come and, at the end, reads them all back and writes about as many bytes again: the GIF
// writer and its animation. The reading counts for a third, the writing for two thirds.
#pragma once
#include <cstdint>

class FinishEstimate {
  public:
    // At the start of the run.
    void Begin();
    // When every frame is in: what was written since Begin is what the finishing reads back.
    void FramesIn();
    // 0 to 1; 0 before FramesIn or where the counts cannot be read.
    double Done() const;

  private:
    bool m_begun = false, m_framesIn = false;
    uint64_t m_readAtBegin = 0, m_writtenAtBegin = 0;
    uint64_t m_readAtFramesIn = 0, m_writtenAtFramesIn = 0;
};

// The process's bytes read and written so far; false where the system does not count them.
bool ProcessIoCounts(uint64_t* read, uint64_t* written);
