/*
 * Starts a delivery on the logic, then copies out samples until none is waiting and ready.
 */
#include "support/mux_drain.h"

std::vector<std::vector<uint8_t>> DrainSamples(MuxLogic& logic, bool atEnd, size_t capacity) {
    std::vector<std::vector<uint8_t>> samples;
    logic.BeginDelivery(atEnd);
    std::vector<uint8_t> buffer(capacity);
    while (logic.SampleWaiting() && logic.SampleReady()) {
        const size_t n = logic.FillSample(buffer.data(), buffer.size());
        // An empty fill ends the drain, as looping on without progress might never stop.
        if (n == 0) break;
        samples.emplace_back(buffer.begin(), buffer.begin() + long(n));
    }
    return samples;
}
