#include "VideoEncoder/h263_coder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "VideoEncoder/h263_macroblock.h"
#include "VideoEncoder/h263_picture.h"

namespace {
const YUV kWhite{255, 128, 128};
const size_t kSpareElements = 1024;
const size_t kTagSize = 524288;
} // namespace

H263Coder::H263Coder(int width, int height, int quality, int keyframe)
    : m_quality(quality), m_keyframe(keyframe), m_width(width), m_height(height) {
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
    m_tag.data = static_cast<U8*>(std::malloc(kTagSize));
    if (!m_tag.data) throw std::bad_alloc();
    m_tag.memsize = kTagSize;
}

H263Coder::~H263Coder() {
    std::free(m_tag.data);
}

int H263Coder::GetQuantizer() const {
    return h263_quantizer(m_quality);
}

bool H263Coder::Encode(const unsigned char* frame, size_t length) {
    if (frame) std::memcpy(m_frameCopy.data(), frame, std::min(length, m_frameCopy.size()));

    // The frame fills rows 0..height-1 and columns 0..width-1; the margins are white.
    YUV* cur = m_current.data();
    rgb2yuv(cur, m_frameCopy.data(), m_linex, m_width, m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        std::fill(cur + size_t(y) * m_linex + m_width, cur + size_t(y + 1) * m_linex, kWhite);
    std::fill(cur + size_t(m_height) * m_linex, cur + size_t(m_paddedHeight) * m_linex, kWhite);

    swf_ResetTag(&m_tag, ST_VIDEOFRAME);
    bool key = --m_countdown == 0;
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

void H263Coder::EncodeIFrame() {
    int q = GetQuantizer();
    writeHeader(&m_tag, m_linex, m_paddedHeight, m_frames, q, 0);
    for (int by = 0; by < m_bby; ++by)
        for (int bx = 0; bx < m_bbx; ++bx)
            EncodeBlockI(bx, by, q);
}

void H263Coder::EncodePFrame() {
    int q = GetQuantizer();
    writeHeader(&m_tag, m_linex, m_paddedHeight, m_frames, q, 1);
    std::fill(m_mvdx.begin(), m_mvdx.begin() + m_bbx * m_bby, 0);
    std::fill(m_mvdy.begin(), m_mvdy.begin() + m_bbx * m_bby, 0);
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
    getregion(&m_fb, cur, bx, by, m_linex);
    prepareIBlock(quant, &m_intra, bx, by, &m_fb, &bitsI, 0);
    int skipDiff = compare_pic_oldpic(m_linex, cur, prev, bx, by);
    int intraDiff = compareregions(m_linex, &m_intra.reconstruction, cur, bx, by);
    if (skipDiff <= intraDiff) {
        swf_SetBits(&m_tag, 1, 1); // COD: not coded
        copyregion(m_linex, cur, prev, bx, by);
        return;
    }
    prepareMVDBlock(&m_inter, bx, by, &m_fb, &bitsV, quant, m_bbx, m_bby, m_mvdx.data(), m_mvdy.data(), prev,
                    m_linex, &m_quant);
    if (bitsI <= bitsV)
        writeIBlock(m_linex, cur, &m_tag, &m_intra);
    else
        writeMVDBlock(m_linex, &m_tag, &m_inter, m_mvdx.data(), m_mvdy.data(), m_bbx, m_bby, cur);
}
