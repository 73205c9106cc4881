/*
 * Turns the growth of the process's read and write counters into a fraction of finishing work
 * done. Begin and then FramesIn take snapshots, and Done measures fresh counts against the second,
 * scaled by the bytes written between the two.
 */
#include "finish_estimate.h"

#include <algorithm>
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
    // When Begin could not read the counts this stays false, and Done keeps answering 0.
    m_framesIn = m_begun && ProcessIoCounts(&m_readAtFramesIn, &m_writtenAtFramesIn);
}

double FinishEstimate::Done() const {
    uint64_t read = 0, written = 0;
    if (!m_framesIn || !ProcessIoCounts(&read, &written)) return 0;
    const double stored = double(m_writtenAtFramesIn - m_writtenAtBegin);
    // Nothing written between the snapshots would mean dividing by zero below.
    if (stored <= 0) return 0;
    // Reading the frames back (the codec may read a file more than once) takes about a third of
    // the time, writing the animation about two thirds.
    const double readBack = std::min(1.0, double(read - m_readAtFramesIn) / stored);
    // With 300 bytes stored, 300 read and 150 written since, the result is 1/3 + 0.5 * 2/3 = 2/3.
    const double writtenOut = std::min(1.0, double(written - m_writtenAtFramesIn) / stored);
    return readBack / 3 + writtenOut * 2 / 3;
}
