#include "rfxswf/rfxswf.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {
bool grow(TAG* t, U32 n) {
    // A tag whose buffer is missing has no room, whatever memsize says; sums are taken in 64 bits
    // so that a huge n cannot wrap around and pass for room that is not there.
    uint64_t need = uint64_t(t->len) + n;
    if (t->data && need <= t->memsize) return true;
    uint64_t size = (need / 128 + 1) * 128;
    if (size > UINT32_MAX) return false;
    U8* d = static_cast<U8*>(std::realloc(t->data, size_t(size)));
    if (!d) return false;
    t->data = d;
    t->memsize = U32(size);
    return true;
}

bool isUnitMatrix(const MATRIX* m) {
    return m->sx == 0x10000 && m->sy == 0x10000 && !m->r0 && !m->r1 && !m->tx && !m->ty;
}
bool isUnitCXForm(const CXFORM* c) {
    return c->a0 == 256 && c->r0 == 256 && c->g0 == 256 && c->b0 == 256 && !c->a1 && !c->r1 && !c->g1 &&
           !c->b1;
}
} // namespace

void swf_ResetTag(TAG* t, U16 id) {
    t->id = id;
    t->len = 0;
    t->pos = 0;
    t->readBit = 0;
    t->writeBit = 0;
}

int swf_SetBits(TAG* t, U32 v, int n) {
    // A field wider than v has zeros above v's 32 bits.
    for (; n > 32; --n)
        if (swf_SetBits(t, 0, 1)) return -1;
    if (n <= 0) return 0;
    v &= n == 32 ? 0xFFFFFFFFu : (1u << n) - 1;
    // The free low bits of the last byte take the top of the field, whole bytes the middle and a
    // new byte the rest: the same bytes and bit state as one bit at a time, most significant first.
    const int free = t->writeBit ? std::countr_zero(unsigned(t->writeBit)) + 1 : 0;
    if (n <= free) {
        t->data[t->len - 1] |= U8(v << (free - n));
        t->writeBit = free > n ? U8(1u << (free - n - 1)) : 0;
        return 0;
    }
    n -= free;
    if (!grow(t, U32(n + 7) / 8)) return -1;
    if (free) t->data[t->len - 1] |= U8(v >> n);
    while (n >= 8) {
        n -= 8;
        t->data[t->len++] = U8(v >> n);
    }
    if (n) {
        t->data[t->len++] = U8(v << (8 - n));
        t->writeBit = U8(1u << (7 - n));
    } else {
        t->writeBit = 0;
    }
    return 0;
}

int swf_SetBitRun(TAG* t, const U8* bits, U32 n) {
    U32 full = n / 8, i = 0;
    // A last byte with all 8 bits free takes a whole byte; then the bytes go on aligned.
    if (full && t->writeBit == 0x80) {
        if (swf_SetBits(t, bits[0], 8)) return -1;
        i = 1;
    }
    if (i < full) {
        if (!grow(t, full - i)) return -1;
        if (!t->writeBit) {
            std::memcpy(t->data + t->len, bits + i, full - i);
            t->len += full - i;
        } else {
            // The last byte's free low bits take the top of each byte, a new byte the rest, which
            // leaves as many bits free as before.
            const int free = std::countr_zero(unsigned(t->writeBit)) + 1;
            for (; i < full; ++i) {
                t->data[t->len - 1] |= U8(bits[i] >> (8 - free));
                t->data[t->len++] = U8(bits[i] << free);
            }
        }
    }
    const int rest = int(n % 8);
    return rest ? swf_SetBits(t, U32(bits[full]) >> (8 - rest), rest) : 0;
}

int swf_SetBlock(TAG* t, const U8* b, int n) {
    t->writeBit = 0;
    if (n <= 0) return 0;
    if (!grow(t, U32(n))) return 0;
    if (b)
        std::memcpy(t->data + t->len, b, size_t(n));
    else
        std::memset(t->data + t->len, 0, size_t(n));
    t->len += U32(n);
    return n;
}

int swf_SetU8(TAG* t, U8 v) {
    return swf_SetBlock(t, &v, 1) == 1 ? 0 : -1;
}
int swf_SetU16(TAG* t, U16 v) {
    U8 b[2] = {U8(v), U8(v >> 8)};
    return swf_SetBlock(t, b, 2) == 2 ? 0 : -1;
}
int swf_SetU32(TAG* t, U32 v) {
    U8 b[4] = {U8(v), U8(v >> 8), U8(v >> 16), U8(v >> 24)};
    return swf_SetBlock(t, b, 4) == 4 ? 0 : -1;
}

int swf_CountBits(S32 v, int n) {
    // The smallest signed field that holds v: 0 for 0, 1 for -1, 2 for 1, ...
    int bits = 0;
    if (v != 0) {
        U32 u = v < 0 ? ~U32(v) : U32(v);
        bits = 1;
        while (u) {
            ++bits;
            u >>= 1;
        }
    }
    return bits > n ? bits : n;
}

int swf_SetMatrix(TAG* t, const MATRIX* m) {
    t->writeBit = 0;
    bool scale = m->sx != 0x10000 || m->sy != 0x10000;
    if (swf_SetBits(t, scale ? 1 : 0, 1)) return -1;
    if (scale) {
        int nb = swf_CountBits(m->sy, swf_CountBits(m->sx, 0));
        if (swf_SetBits(t, U32(nb), 5) || swf_SetBits(t, U32(m->sx), nb) || swf_SetBits(t, U32(m->sy), nb))
            return -1;
    }
    bool rotate = m->r0 || m->r1;
    if (swf_SetBits(t, rotate ? 1 : 0, 1)) return -1;
    if (rotate) {
        int nb = swf_CountBits(m->r1, swf_CountBits(m->r0, 0));
        if (swf_SetBits(t, U32(nb), 5) || swf_SetBits(t, U32(m->r0), nb) || swf_SetBits(t, U32(m->r1), nb))
            return -1;
    }
    int nb = swf_CountBits(m->ty, swf_CountBits(m->tx, 0));
    if (swf_SetBits(t, U32(nb), 5) || swf_SetBits(t, U32(m->tx), nb) || swf_SetBits(t, U32(m->ty), nb))
        return -1;
    t->writeBit = 0;
    return 0;
}

int swf_SetCXForm(TAG* t, const CXFORM* c, U8 alpha) {
    t->writeBit = 0;
    bool mul = c->r0 != 256 || c->g0 != 256 || c->b0 != 256 || (alpha && c->a0 != 256);
    bool add = c->r1 || c->g1 || c->b1 || (alpha && c->a1);
    int nb = 0;
    if (mul) {
        nb = swf_CountBits(c->r0, nb);
        nb = swf_CountBits(c->g0, nb);
        nb = swf_CountBits(c->b0, nb);
        if (alpha) nb = swf_CountBits(c->a0, nb);
    }
    if (add) {
        nb = swf_CountBits(c->r1, nb);
        nb = swf_CountBits(c->g1, nb);
        nb = swf_CountBits(c->b1, nb);
        if (alpha) nb = swf_CountBits(c->a1, nb);
    }
    if (swf_SetBits(t, add ? 1 : 0, 1) || swf_SetBits(t, mul ? 1 : 0, 1) || swf_SetBits(t, U32(nb), 4))
        return -1;
    if (mul) {
        swf_SetBits(t, U32(c->r0), nb);
        swf_SetBits(t, U32(c->g0), nb);
        swf_SetBits(t, U32(c->b0), nb);
        if (alpha) swf_SetBits(t, U32(c->a0), nb);
    }
    if (add) {
        swf_SetBits(t, U32(c->r1), nb);
        swf_SetBits(t, U32(c->g1), nb);
        swf_SetBits(t, U32(c->b1), nb);
        if (alpha) swf_SetBits(t, U32(c->a1), nb);
    }
    t->writeBit = 0;
    return 0;
}

void swf_GetPlaceObject(TAG* t, SWFPLACEOBJECT* obj) {
    if (!obj) return;
    std::memset(obj, 0, sizeof *obj);
    obj->matrix.sx = obj->matrix.sy = 0x10000;
    obj->cxform.a0 = obj->cxform.r0 = obj->cxform.g0 = obj->cxform.b0 = 256;
    (void)t;
}

int swf_SetPlaceObject(TAG* t, const SWFPLACEOBJECT* obj) {
    U8 flags = 0;
    if (obj->move) flags |= 1;
    if (obj->id) flags |= 2;
    if (!isUnitMatrix(&obj->matrix)) flags |= 4;
    if (!isUnitCXForm(&obj->cxform)) flags |= 8;
    if (obj->ratio) flags |= 16;
    if (obj->name) flags |= 32;
    if (obj->clipdepth) flags |= 64;
    if (swf_SetU8(t, flags) || swf_SetU16(t, obj->depth)) return -1;
    if ((flags & 2) && swf_SetU16(t, obj->id)) return -1;
    if ((flags & 4) && swf_SetMatrix(t, &obj->matrix)) return -1;
    if ((flags & 8) && swf_SetCXForm(t, &obj->cxform, 1)) return -1;
    if ((flags & 16) && swf_SetU16(t, obj->ratio)) return -1;
    // The file format puts the name before the clip depth; readers parse them in that order.
    if (flags & 32) {
        int n = int(std::strlen(obj->name)) + 1;
        if (swf_SetBlock(t, reinterpret_cast<const U8*>(obj->name), n) != n) return -1;
    }
    if ((flags & 64) && swf_SetU16(t, obj->clipdepth)) return -1;
    return 0;
}
