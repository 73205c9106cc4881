// The vector form of the converter's planar rows, for processors with AVX2: the same integer
// arithmetic as the plain form, so the same bytes.
#pragma once
#include <cstdint>

namespace colorconv {

bool HaveAvx2();
// One row of width pixels from a luma row and the two half-width chroma rows into blue, green,
// red, 0 pixels; the pixels from the last multiple of 8 on are left to the caller.
// Returns the number of pixels done.
int PlanarRowToBgrxAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* out);

} // namespace colorconv
