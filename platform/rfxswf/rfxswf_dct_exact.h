// Exact evaluation of single transform outputs, for the values that floating point cannot decide.
//
// Every weight 32 * 1/4 a(u) a(v) cos((2x+1)u pi/16) cos((2y+1)v pi/16) is an integer combination
// of the basis 1, e_1, ..., e_7 with e_k = 2 cos(k pi/16), so 32 times any output of a transform of
// an integer block has exact integer coordinates in that basis. The sign of such a number is
// decided exactly in the tower Q(sqrt 2) < Q(e_2) < Q(e_1), each step a square root.
#pragma once
#include <cstdint>

namespace dct_exact {

// The 8 integer coordinates of 32 times one output: output index i (raster) of the forward
// transform of block, or of the inverse transform when inverse is set.
void coordinates(const int* block, int i, bool inverse, int64_t coords[8]);

// (X + add) / div for X = sum coords[k] e_k (e_0 = 1), exactly, rounded down when floor is set and
// toward zero otherwise; div > 0.
int quotient(const int64_t coords[8], int64_t add, int64_t div, bool floor);

// The sign (-1, 0, 1) of sum coords[k] e_k, exactly.
int sign(const int64_t coords[8]);

} // namespace dct_exact
