/*
 * Turns one macroblock into levels, a bit count and rebuilt pixels, and later into bits. Preparing
 * quantises the blocks, takes a mask of levels per block and derives the coded patterns from the
 * masks; cost and bits both come from those patterns, which keeps the count equal to what is
 * written. The masks stay in the prepared record, so writing it needs no new scan of the levels. A
 * record must be prepared before it is written, and an inter record must also be rebuilt before
 * its reconstruction is stored.
 */
#include "VideoEncoder/h263_macroblock.h"

#include <algorithm>

#include "VideoEncoder/h263_bitrun.h"
#include "VideoEncoder/h263_block.h"
#include "VideoEncoder/h263_block_arith.h"
#include "VideoEncoder/h263_picture.h"
#include "VideoEncoder/h263_vlc_tables.h"

namespace {
// The larger of the lower value and the capped third: 3, 7, 5 gives max(3, min(7, 5)) = 5.
int median(int a, int b, int c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Reads the vectors to the left, above and above-right, so these must hold their final values
// before (bx, by) is predicted. Neighbours beyond the left or right edge count as 0.
int predictComponent(const int* v, int bbx, int bx, int by) {
    int left = bx > 0 ? v[by * bbx + bx - 1] : 0;
    if (by == 0) return left; // above and above-right are taken equal to left
    int above = v[(by - 1) * bbx + bx];
    int aboveRight = bx < bbx - 1 ? v[(by - 1) * bbx + bx + 1] : 0;
    return median(left, above, aboveRight);
}

int coefbits(const block_t* b, const levelmasks_t& m, int intra) {
    int bits = 0;
    for (int k = 0; k < 6; ++k)
        bits += coefbitsmasked(blockof(b, k), m.ac[k], intra);
    return bits;
}

// The pattern bit of block k: Y1..Y4 from CBPY (Y1 its high bit), U and V from CBPC.
int coded(int k, int cbpy, int cbpc) {
    return k < 4 ? (cbpy >> (3 - k)) & 1 : (cbpc >> (5 - k)) & 1;
}

int writeBlocks(BitRun& run, const block_t* b, const levelmasks_t& m, int intra, int cbpy, int cbpc) {
    int bits = 0;
    for (int k = 0; k < 6; ++k)
        bits += encodemasked(run, blockof(b, k), m.ac[k], intra, coded(k, cbpy, cbpc));
    return bits;
}
} // namespace

void predictmvd(const int* mvdx, const int* mvdy, int bbx, int bby, int bx, int by, int* px, int* py) {
    (void)bby;
    *px = predictComponent(mvdx, bbx, bx, by);
    *py = predictComponent(mvdy, bbx, bx, by);
}

// Adding 32 puts a zero difference on row 32, and one wrap by 64 brings differences from -96 to 95
// into 0..63: -40 gives -8, then 56.
int mvd2index(int vx, int vy, int px, int py, int component) {
    int i = (component ? vy - py : vx - px) + 32;
    if (i > 63) i -= 64;
    if (i < 0) i += 64;
    return i;
}

void prepareIBlock(int quant, iblockdata_t* data, int bx, int by, const block_t* fb, int* bits, int iframe) {
    data->bx = bx;
    data->by = by;
    data->iframe = iframe;
    // Intra macroblocks in an inter picture use the rows from 12 on, so cbpc 2 reads row 14.
    data->ctable = iframe ? mcbpc_intra_table : mcbpc_inter_table + 12;
    for (int k = 0; k < 6; ++k)
        intralevels8x8(blockof(fb, k), blockof(&data->b, k), quant);
    int cbpy, cbpc;
    levelmasks_t m;
    getlevelmasks(&data->b, 1, &m);
    for (int k = 0; k < 6; ++k)
        data->ac[k] = m.ac[k];
    patternsofmasks(&m, &cbpy, &cbpc);
    // An inter picture adds one COD bit, as intraBits does; the choice between the forms rests on
    // this sum.
    data->bits = (iframe ? 0 : 1) + data->ctable[cbpc].len + cbpy_table[cbpy].len + coefbits(&data->b, m, 1);
    *bits = data->bits;
    // The pixels are rebuilt from the levels, not from fb, so they carry the quantisation loss a
    // decoder sees. Clipping follows because the plain copyblock stores by a cast, where 260 would
    // become 4.
    for (int k = 0; k < 6; ++k)
        rebuildmasked(blockof(&data->b, k), m.ac[k], quant, 1, blockof(&data->reconstruction, k));
    clipblock(&data->reconstruction);
}

namespace {
int intraBits(TAG* tag, const block_t* levels, const levelmasks_t& m, const huffcode* ctable, int iframe) {
    BitRun run(tag);
    int bits = 0;
    if (!iframe) {
        run.put(0, 1); // COD: coded
        bits = 1;
    }
    int cbpy, cbpc;
    patternsofmasks(&m, &cbpy, &cbpc);
    bits += codehuffman(run, ctable, cbpc);
    bits += codehuffman(run, cbpy_table, cbpy);
    bits += writeBlocks(run, levels, m, 1, cbpy, cbpc);
    return bits;
}

levelmasks_t masksOf(const uint64_t* ac) {
    levelmasks_t m;
    for (int k = 0; k < 6; ++k)
        m.ac[k] = ac[k];
    return m;
}
} // namespace

int writeIBlockBits(TAG* tag, const block_t* levels, const huffcode* ctable, int iframe) {
    levelmasks_t m;
    getlevelmasks(levels, 1, &m);
    return intraBits(tag, levels, m, ctable, iframe);
}

int writeIBlockBits(TAG* tag, const iblockdata_t* data) {
    return intraBits(tag, &data->b, masksOf(data->ac), data->ctable, data->iframe);
}

int writeIBlock(int linex, YUV* picture, TAG* tag, const iblockdata_t* data) {
    int bits = writeIBlockBits(tag, data);
    copyblock(linex, picture, &data->reconstruction, data->bx, data->by);
    return bits;
}

void prepareMVDLevels(mvdblockdata_t* data, int bx, int by, const block_t* fb, int* bits, int quant, int bbx,
                      int bby, const int* mvdx, const int* mvdy, const YUV* previous, int linex,
                      dctquant_t* table) {
    data->bx = bx;
    data->by = by;
    data->bits = 65535;
    int px, py;
    predictmvd(mvdx, mvdy, bbx, bby, bx, by, &px, &py);
    data->movex = data->movey = 0;                    // no motion search
    getregion(&data->fbold, previous, bx, by, linex); // the prediction at the vector (0, 0)
    block_t residual;                                 // fb - fbold, as yuvdiff on a copy of fb
    for (int k = 0; k < 6; ++k)
        h263_arith::subtract(blockof(fb, k), blockof(&data->fbold, k), blockof(&residual, k), 64);
    dodctandquant(&residual, &data->b, quant, 0, table);
    int cbpy, cbpc;
    levelmasks_t m;
    getlevelmasks(&data->b, 0, &m);
    for (int k = 0; k < 6; ++k)
        data->ac[k] = m.ac[k];
    patternsofmasks(&m, &cbpy, &cbpc);
    data->xindex = mvd2index(data->movex, data->movey, px, py, 0);
    data->yindex = mvd2index(data->movex, data->movey, px, py, 1);
    // Inter macroblocks look up the complemented luma pattern: with all four luma blocks coded,
    // cbpy 15 reads row 0. interBits must use the same complement and rows, or the count would be
    // wrong.
    data->bits = 1 + mcbpc_inter_table[cbpc].len + cbpy_table[cbpy ^ 15].len + mvd_table[data->xindex].len +
                 mvd_table[data->yindex].len + coefbits(&data->b, m, 0);
    *bits = data->bits;
}

// Uses the levels, masks and prediction left by prepareMVDLevels, so the same quant is needed. The
// rebuilt residual stays signed until the prediction is added: -20 on 100 gives 80, whereas
// clamping it first would give 100.
void rebuildMVDBlock(mvdblockdata_t* data, int quant) {
    for (int k = 0; k < 6; ++k) {
        int* __restrict r = blockof(&data->reconstruction, k);
        const int* __restrict p = blockof(&data->fbold, k);
        rebuildmasked(blockof(&data->b, k), data->ac[k], quant, 0, r);
        h263_arith::addClamped(r, p, 64);
    }
}

void prepareMVDBlock(mvdblockdata_t* data, int bx, int by, const block_t* fb, int* bits, int quant, int bbx,
                     int bby, const int* mvdx, const int* mvdy, const YUV* previous, int linex,
                     dctquant_t* table) {
    prepareMVDLevels(data, bx, by, fb, bits, quant, bbx, bby, mvdx, mvdy, previous, linex, table);
    rebuildMVDBlock(data, quant);
}

namespace {
// The bitstream fixes the field order: COD, macroblock type with chroma pattern, luma pattern,
// horizontal then vertical vector, blocks.
int interBits(TAG* tag, const block_t* levels, const levelmasks_t& m, int xindex, int yindex) {
    BitRun run(tag);
    run.put(0, 1); // COD: coded
    int bits = 1;
    int cbpy, cbpc;
    patternsofmasks(&m, &cbpy, &cbpc);
    bits += codehuffman(run, mcbpc_inter_table, cbpc); // MB type INTER
    bits += codehuffman(run, cbpy_table, cbpy ^ 15);
    bits += codehuffman(run, mvd_table, xindex);
    bits += codehuffman(run, mvd_table, yindex);
    bits += writeBlocks(run, levels, m, 0, cbpy, cbpc);
    return bits;
}
} // namespace

int writeMVDBlockBits(TAG* tag, const block_t* levels, int xindex, int yindex) {
    levelmasks_t m;
    getlevelmasks(levels, 0, &m);
    return interBits(tag, levels, m, xindex, yindex);
}

int writeMVDBlockBits(TAG* tag, const mvdblockdata_t* data) {
    return interBits(tag, &data->b, masksOf(data->ac), data->xindex, data->yindex);
}

int writeMVDBlock(int linex, TAG* tag, const mvdblockdata_t* data, int* mvdx, int* mvdy, int bbx, int bby,
                  YUV* picture) {
    (void)bby;
    // The vector is stored so that later macroblocks can predict from it, and the rebuilt pixels
    // so that the next picture can.
    int bits = writeMVDBlockBits(tag, data);
    mvdx[data->by * bbx + data->bx] = data->movex;
    mvdy[data->by * bbx + data->bx] = data->movey;
    copyblock(linex, picture, &data->reconstruction, data->bx, data->by);
    return bits;
}
