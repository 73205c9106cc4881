// Takes out of a muxer's logic what its output pin would deliver now, as whole samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GenericDShow/Mux/MuxLogic.h"

// A delivery after an arrival (atEnd false) or at the end of the whole stream, into samples of
// the given capacity.
std::vector<std::vector<uint8_t>> DrainSamples(MuxLogic& logic, bool atEnd, size_t capacity = 2097152);
