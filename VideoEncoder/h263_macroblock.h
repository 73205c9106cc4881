// The macroblock layer of the H.263 coder: a macroblock is prepared as intra or as inter (vector
// (0, 0) against the previous picture), which gives its exact bit cost and the pixels a decoder
// rebuilds; the chosen form is then written and its reconstruction stored into the picture.
#pragma once
#include "VideoEncoder/h263_types.h"
#include "rfxswf/rfxswf.h"
#include "rfxswf/rfxswf_dct.h"

// The median predictor of the vector at (bx, by) from the vectors stored so far; bby plays no part.
void predictmvd(const int* mvdx, const int* mvdy, int bbx, int bby, int bx, int by, int* px, int* py);
// The mvd_table row of one component (0 horizontal, 1 vertical) of a vector against its predictor.
int mvd2index(int vx, int vy, int px, int py, int component);

void prepareIBlock(int quant, iblockdata_t* data, int bx, int by, const block_t* fb, int* bits, int iframe);
int writeIBlock(int linex, YUV* picture, TAG* tag, const iblockdata_t* data);

// prepareMVDLevels finds the levels and the bits of the inter form, rebuildMVDBlock then its
// reconstruction (needed only when the inter form is chosen); prepareMVDBlock does both.
// table is the coder's own quantiser table for the inter transform.
void prepareMVDLevels(mvdblockdata_t* data, int bx, int by, const block_t* fb, int* bits, int quant, int bbx,
                      int bby, const int* mvdx, const int* mvdy, const YUV* previous, int linex,
                      dctquant_t* table);
void rebuildMVDBlock(mvdblockdata_t* data, int quant);
void prepareMVDBlock(mvdblockdata_t* data, int bx, int by, const block_t* fb, int* bits, int quant, int bbx,
                     int bby, const int* mvdx, const int* mvdy, const YUV* previous, int linex,
                     dctquant_t* table);
int writeMVDBlock(int linex, TAG* tag, const mvdblockdata_t* data, int* mvdx, int* mvdy, int bbx, int bby,
                  YUV* picture);

// The bits alone of writeIBlock and writeMVDBlock, for a coder that has already stored the
// reconstruction; they return the same counts.
int writeIBlockBits(TAG* tag, const block_t* levels, const huffcode* ctable, int iframe);
int writeMVDBlockBits(TAG* tag, const block_t* levels, int xindex, int yindex);
// The same for a prepared record, from the level masks its preparation found.
int writeIBlockBits(TAG* tag, const iblockdata_t* data);
int writeMVDBlockBits(TAG* tag, const mvdblockdata_t* data);
