#include "VideoEncoder/h263_coder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "VideoEncoder/h263_macroblock.h"
#include "VideoEncoder/h263_picture.h"
#include "VideoEncoder/h263_vlc_tables.h"

namespace {
const YUV kWhite{255, 128, 128};
const size_t kSpareElements = 1024;
const size_t kTagSize = 524288;
} // namespace

H263Coder::H263Coder(int width, int height, int quality, int keyframe, int threads)
    : m_quality(quality), m_keyframe(keyframe), m_width(width), m_height(height), m_tagBuffer(kTagSize) {
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        throw std::invalid_argument("H263Coder: frame size out of range");
    m_linex = h263_padded(width);
    m_paddedHeight = h263_padded(height);
    m_bbx = m_linex / 16;
    m_bby = m_paddedHeight / 16;
    size_t elements = size_t(m_linex) * m_paddedHeight;
    m_frameCopy.assign(elements * 4 + 4096, 0);
    m_current.assign(elements + kSpareElements, kWhite);
    m_previous.assign(elements + kSpareElements, kWhite);
    m_mvdx.assign(size_t(m_bbx) * m_bby + kSpareElements, 0);
    m_mvdy.assign(size_t(m_bbx) * m_bby + kSpareElements, 0);
    threads = std::min(threads, kMaxThreads);
    if (threads > 1) {
        m_scratch.resize(size_t(threads));
        m_unitsPerRow = (m_bbx + kUnit - 1) / kUnit;
        m_unitBits.reset(new UnitBits[size_t(m_unitsPerRow) * m_bby]);
        m_pool = std::make_unique<RowPool>(threads, m_unitsPerRow * m_bby);
    }
    if (!m_tag.data) throw std::bad_alloc();
}

H263Coder::~H263Coder() = default;

int H263Coder::GetQuantizer() const {
    return h263_quantizer(m_quality);
}

bool H263Coder::Encode(const unsigned char* frame, size_t length, bool topDown) {
    m_frame = frame;
    m_topDown = topDown;
    m_length = frame ? std::min(length, m_frameCopy.size()) : 0;
    if (!m_pool) {
        for (int y = 0; y < m_paddedHeight; ++y)
            ConvertRow(y, 0, m_linex);
    }
    swf_ResetTag(&m_tag, ST_VIDEOFRAME);
    // An interval of 0 or less leaves the countdown at or below 0: no key frame after the first,
    // and no count that runs below INT_MIN.
    bool key = m_countdown > 0 && --m_countdown == 0;
    if (key) {
        EncodeIFrame();
        m_countdown = m_keyframe;
    } else {
        EncodePFrame();
    }
    std::swap(m_current, m_previous); // the reconstruction becomes the reference
    ++m_frames;
    return key;
}

// Columns x0 .. x1 - 1 of picture row y of the current picture from the frame: the source
// pixels' bytes go into the frame copy (as far as the frame has them; the rest of the copy stays
// as it was) and are converted; the margins right of and below the frame are white.
void H263Coder::ConvertRow(int y, int x0, int x1) {
    YUV* row = m_current.data() + size_t(y) * m_linex;
    int inside = y < m_height ? std::min(x1, m_width) : x0;
    if (inside > x0) {
        // The frame row that holds picture row y: rows come bottom first unless the frame is top-down.
        const int source = m_topDown ? y : m_height - 1 - y;
        size_t from = (size_t(source) * m_width + x0) * 4, bytes = size_t(inside - x0) * 4;
        if (from < m_length)
            std::memcpy(&m_frameCopy[from], m_frame + from, std::min(bytes, m_length - from));
        rgb32RowsToYuv(row + x0, m_linex, &m_frameCopy[from], 0, inside - x0, 1);
    }
    std::fill(row + std::max(x0, inside), row + x1, kWhite);
}

void H263Coder::EncodeIFrame() {
    int q = GetQuantizer();
    writeHeader(&m_tag, m_linex, m_paddedHeight, m_frames, q, 0);
    if (m_pool) return EncodeRows(q, 1);
    for (int by = 0; by < m_bby; ++by)
        for (int bx = 0; bx < m_bbx; ++bx)
            EncodeBlockI(bx, by, q);
}

void H263Coder::EncodePFrame() {
    int q = GetQuantizer();
    writeHeader(&m_tag, m_linex, m_paddedHeight, m_frames, q, 1);
    std::fill(m_mvdx.begin(), m_mvdx.begin() + m_bbx * m_bby, 0);
    std::fill(m_mvdy.begin(), m_mvdy.begin() + m_bbx * m_bby, 0);
    if (m_pool) return EncodeRows(q, 0);
    for (int by = 0; by < m_bby; ++by)
        for (int bx = 0; bx < m_bbx; ++bx)
            EncodeBlockP(bx, by, q);
}

void H263Coder::EncodeBlockI(int bx, int by, int quant) {
    int bits;
    getregion(&m_fb, m_current.data(), bx, by, m_linex);
    prepareIBlock(quant, &m_intra, bx, by, &m_fb, &bits, 1);
    writeIBlock(m_linex, m_current.data(), &m_tag, &m_intra);
}

void H263Coder::EncodeBlockP(int bx, int by, int quant) {
    YUV* cur = m_current.data();
    const YUV* prev = m_previous.data();
    int bitsI, bitsV;
    // A macroblock that equals the previous picture's is skipped whatever the intra form would
    // give (its difference is never below 0), so that form is not prepared for it.
    int skipDiff = compare_pic_oldpic(m_linex, cur, prev, bx, by);
    if (skipDiff > 0) {
        getregion(&m_fb, cur, bx, by, m_linex);
        prepareIBlock(quant, &m_intra, bx, by, &m_fb, &bitsI, 0);
    }
    if (skipDiff == 0 || skipDiff <= compareregions(m_linex, &m_intra.reconstruction, cur, bx, by)) {
        swf_SetBits(&m_tag, 1, 1); // COD: not coded
        copyregion(m_linex, cur, prev, bx, by);
        return;
    }
    prepareMVDLevels(&m_inter, bx, by, &m_fb, &bitsV, quant, m_bbx, m_bby, m_mvdx.data(), m_mvdy.data(), prev,
                     m_linex, &m_quant);
    if (bitsI <= bitsV) {
        writeIBlock(m_linex, cur, &m_tag, &m_intra);
    } else {
        rebuildMVDBlock(&m_inter, quant); // only the chosen form is rebuilt
        writeMVDBlock(m_linex, &m_tag, &m_inter, m_mvdx.data(), m_mvdy.data(), m_bbx, m_bby, cur);
    }
}

void H263Coder::EncodeRows(int quant, int iframe) {
    m_rowQuant = quant;
    m_rowIframe = iframe;
    m_pool->run(
        m_unitsPerRow * m_bby,
        [](void* c, int unit, int worker) { static_cast<H263Coder*>(c)->PrepareUnit(unit, worker); },
        [](void* c, int unit) { static_cast<H263Coder*>(c)->WriteUnit(unit); }, this);
}

// EncodeBlockI and EncodeBlockP for the macroblocks of one unit (a run of up to kUnit in a row),
// their bits into the unit's buffer. A macroblock reads and writes only its own part of the
// current picture, and the vectors it would read are all (0, 0) (the vector arrays stay as they
// are: inter macroblocks store (0, 0) there), so the units can be prepared in any order.
void H263Coder::PrepareUnit(int unit, int worker) {
    int by = unit / m_unitsPerRow, first = unit % m_unitsPerRow * kUnit,
        last = std::min(m_bbx, first + kUnit);
    for (int y = 16 * by; y < 16 * by + 16; ++y)
        ConvertRow(y, 16 * first, 16 * last);
    Scratch& s = m_scratch[size_t(worker)];
    TAG* bits = m_unitBits[unit].reset();
    YUV* cur = m_current.data();
    const YUV* prev = m_previous.data();
    const int q = m_rowQuant;
    for (int bx = first; bx < last; ++bx) {
        int bitsI, bitsV;
        // As in EncodeBlockP: a macroblock equal to the previous picture's is skipped unprepared.
        const int skipDiff = m_rowIframe ? 1 : compare_pic_oldpic(m_linex, cur, prev, bx, by);
        if (skipDiff > 0) {
            getregion(&s.fb, cur, bx, by, m_linex);
            prepareIBlock(q, &s.intra, bx, by, &s.fb, &bitsI, m_rowIframe);
        }
        bool intra = true;
        if (!m_rowIframe) {
            if (skipDiff == 0 || skipDiff <= compareregions(m_linex, &s.intra.reconstruction, cur, bx, by)) {
                swf_SetBits(bits, 1, 1); // COD: not coded
                copyregion(m_linex, cur, prev, bx, by);
                continue;
            }
            prepareMVDLevels(&s.inter, bx, by, &s.fb, &bitsV, q, m_bbx, m_bby, m_mvdx.data(), m_mvdy.data(),
                             prev, m_linex, &s.quant);
            intra = bitsI <= bitsV;
        }
        if (intra) {
            writeIBlockBits(bits, &s.intra);
            copyblock(m_linex, cur, &s.intra.reconstruction, bx, by);
        } else {
            rebuildMVDBlock(&s.inter, q);
            writeMVDBlockBits(bits, &s.inter);
            copyblock(m_linex, cur, &s.inter.reconstruction, bx, by);
        }
    }
}

void H263Coder::WriteUnit(int unit) {
    m_unitBits[unit].appendTo(&m_tag);
}
