// The VLC tables of the macroblock layer (ITU-T H.263 baseline) as huffcode rows.
#pragma once
#include "VideoEncoder/h263_types.h"

extern const huffcode mcbpc_intra_table[9];
extern const huffcode mcbpc_inter_table[21];
extern const huffcode cbpy_table[16];
extern const huffcode mvd_table[64];
extern const huffcode tcoef_table[103];

// The row of tcoef_table that codes the escape.
constexpr int kTcoefEscape = 102;

// LAST, RUN and positive LEVEL of rows 0..101 of tcoef_table.
struct tcoef_event {
    int last, run, level;
};
extern const tcoef_event tcoef_events[102];

// The tcoef_table row of (last, run, |level|), or -1 when the event has no code of its own.
int tcoef_row(int last, int run, int level);
