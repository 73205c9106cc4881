#include "finish_estimate.h"

#include <cstdio>
#include <cstring>

bool ProcessIoCounts(uint64_t* read, uint64_t* written) {
    FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return false;
    bool haveRead = false, haveWritten = false;
    char key[64];
    unsigned long long value;
    while (std::fscanf(f, "%63s %llu", key, &value) == 2) {
        if (!std::strcmp(key, "rchar:")) {
            *read = value;
            haveRead = true;
        } else if (!std::strcmp(key, "wchar:")) {
            *written = value;
            haveWritten = true;
        }
    }
    std::fclose(f);
    return haveRead && haveWritten;
}

void FinishEstimate::Begin() {
    m_begun = ProcessIoCounts(&m_readAtBegin, &m_writtenAtBegin);
}

void FinishEstimate::FramesIn() {
    m_framesIn = m_begun && ProcessIoCounts(&m_readAtFramesIn, &m_writtenAtFramesIn);
}

double FinishEstimate::Done() const {
    uint64_t read = 0, written = 0;
    if (!m_framesIn || !ProcessIoCounts(&read, &written)) return 0;
    const double stored = double(m_writtenAtFramesIn - m_writtenAtBegin);
    if (stored <= 0) return 0;
    const double done = double(read - m_readAtFramesIn) + double(written - m_writtenAtFramesIn);
    return done / (2 * stored);
}
