// The SWF tag buffer and its bit and byte writers, as the SWF tag library provides them.
//
// A TAG owns a malloc'ed buffer (data, memsize bytes) that the writers grow: when len + n would
// exceed memsize, the buffer becomes ((len + n) / 128 + 1) * 128 bytes. writeBit is the bit of
// the last byte that takes the next bit; 0 means byte-aligned.
#pragma once
#include <cstdint>

typedef uint8_t U8;
typedef uint16_t U16;
typedef uint32_t U32;
typedef int16_t S16;
typedef int32_t S32;

typedef struct _TAG {
    U16 id;
    U8* data;
    U32 memsize;
    U32 len;
    U32 pos;
    struct _TAG* next;
    struct _TAG* prev;
    U8 readBit;
    U8 writeBit;
} TAG;

typedef struct _MATRIX {
    S32 sx, r1, r0, sy; // 16.16 fixed point
    S32 tx, ty;         // twips
} MATRIX;

typedef struct _CXFORM {
    S16 a0, a1; // alpha: multiply (8.8), add
    S16 r0, r1;
    S16 g0, g1;
    S16 b0, b1;
} CXFORM;

typedef struct _SWFPLACEOBJECT {
    U16 depth;
    U16 id; // character; 0: none
    char move;
    MATRIX matrix;
    CXFORM cxform;
    U16 ratio;
    char* name;
    U16 clipdepth;
} SWFPLACEOBJECT;

#define ST_END 0
#define ST_SHOWFRAME 1
#define ST_SETBACKGROUNDCOLOR 9
#define ST_SOUNDSTREAMHEAD 18
#define ST_SOUNDSTREAMBLOCK 19
#define ST_PLACEOBJECT2 26
#define ST_DEFINEVIDEOSTREAM 60
#define ST_VIDEOFRAME 61

// Sets the id and clears length, position and bit masks; the buffer is kept.
void swf_ResetTag(TAG* t, U16 id);
// Appends the low n bits of v, most significant first (bits above the 32 of v are 0). 0, or -1 when
// the buffer cannot grow.
int swf_SetBits(TAG* t, U32 v, int n);
// Appends the first n bits of bits (most significant bit of bits[0] first), as swf_SetBits would
// one at a time. 0, or -1 when the buffer cannot grow.
int swf_SetBitRun(TAG* t, const U8* bits, U32 n);
// Byte writers: align to a byte first (free low bits of a partial byte stay 0).
int swf_SetU8(TAG* t, U8 v);
int swf_SetU16(TAG* t, U16 v);
int swf_SetU32(TAG* t, U32 v);
// Appends n bytes (zeros when b is NULL); returns n, or 0 when the buffer cannot grow.
int swf_SetBlock(TAG* t, const U8* b, int n);
// Bits that v needs as a signed field (0 for 0, 1 for -1), at least n.
int swf_CountBits(S32 v, int n);
int swf_SetMatrix(TAG* t, const MATRIX* m);
int swf_SetCXForm(TAG* t, const CXFORM* c, U8 alpha);

// Zeroes the record with a unit matrix and colour transform; the tag must be NULL (reading a
// PLACEOBJECT tag back is not offered).
void swf_GetPlaceObject(TAG* t, SWFPLACEOBJECT* obj);
// Writes a PLACEOBJECT2 body: flags, depth, then the flagged fields (character, matrix, colour
// transform, ratio, name, clip depth). 0, or -1 on a failed write.
int swf_SetPlaceObject(TAG* t, const SWFPLACEOBJECT* obj);
