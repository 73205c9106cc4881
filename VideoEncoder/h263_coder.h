// The Sorenson H.263 picture coder: one bottom-up RGB32 frame in, one picture out.
//
// Every buffer is allocated when the coder is made; a frame costs no allocation except a growth of
// the tag buffer when a picture needs more than it holds. The coder codes one frame at a time and
// is not reentrant; two coders share nothing.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "SWFMux/SwfTagBuffer.h"
#include "VideoEncoder/h263_row_pool.h"
#include "VideoEncoder/h263_types.h"
#include "VideoEncoder/h263_unit_bits.h"
#include "rfxswf/rfxswf.h"
#include "rfxswf/rfxswf_dct.h"

class H263Coder {
  public:
    // Sizes from 1 to kMaxSize pixels; throws std::invalid_argument for others and std::bad_alloc
    // when the buffers cannot be had. quality is nominally 0..100; with a key-frame interval k of
    // 1 or more pictures 0, k, 2k, ... are key frames, with 0 or less only the first.
    //
    // With threads above 1 the coder prepares macroblock rows (transforms, quantisation,
    // reconstruction, the choice of skip, intra or inter) on that many threads, started here,
    // while the calling thread writes the bits in order; the pictures are byte for byte those of
    // one thread, which codes each macroblock in turn.
    H263Coder(int width, int height, int quality, int keyframe, int threads = 1);
    ~H263Coder();
    H263Coder(const H263Coder&) = delete;
    H263Coder& operator=(const H263Coder&) = delete;

    // The largest width or height: the picture header holds the padded size in 16 bits.
    static constexpr int kMaxSize = 65520;
    // More threads than this are not started.
    static constexpr int kMaxThreads = 64;

    // Codes one frame of length bytes (rows of width x 4 bytes, the first row in memory the bottom
    // row, or the top row when topDown). Bytes beyond the frame copy are not read; a shorter frame
    // leaves the rest of the copy as the previous frame left it. Returns whether the picture is a
    // key frame.
    bool Encode(const unsigned char* frame, size_t length, bool topDown = false);

    // The last picture: its bytes and their count.
    const unsigned char* data() const { return m_tag.data; }
    size_t size() const { return m_tag.len; }

    // The quantiser of the current quality.
    int GetQuantizer() const;

    // The reconstruction a decoder shows, the reference of the next picture: linex() x
    // paddedHeight() elements, top row first.
    const YUV* reconstruction() const { return m_previous.data(); }
    int linex() const { return m_linex; }
    int paddedHeight() const { return m_paddedHeight; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    unsigned frames() const { return m_frames; }
    // Bytes of the frame copy.
    size_t frameCopySize() const { return m_frameCopy.size(); }

  private:
    void ConvertRow(int y, int x0, int x1);
    void EncodeIFrame();
    void EncodePFrame();
    void EncodeBlockI(int bx, int by, int quant);
    void EncodeBlockP(int bx, int by, int quant);

    // The threaded form: the macroblocks of each unit are prepared, their reconstructions stored
    // and their bits written into the unit's own buffer on any thread; the units' bits are then
    // appended to the picture in raster order.
    struct alignas(64) Scratch {
        block_t fb;
        iblockdata_t intra;
        mvdblockdata_t inter;
        dctquant_t quant;
    };
    void EncodeRows(int quant, int iframe);
    // Macroblocks per unit of work: wide enough that neighbouring units, written by different
    // threads, seldom share a cache line of the pictures or the frame copy.
    static constexpr int kUnit = 8;
    void PrepareUnit(int unit, int worker);
    void WriteUnit(int unit);

    int m_quality;
    int m_keyframe;
    int m_width, m_height;
    unsigned m_frames = 0;
    int m_linex, m_paddedHeight;
    int m_bbx, m_bby;
    int m_countdown = 1;
    std::vector<unsigned char> m_frameCopy;
    std::vector<YUV> m_current, m_previous;
    std::vector<int> m_mvdx, m_mvdy;
    SwfTagBuffer m_tagBuffer; // the picture's bits, allocated once
    TAG& m_tag = m_tagBuffer.tag;
    dctquant_t m_quant;
    // Working records of the macroblock being coded.
    block_t m_fb;
    iblockdata_t m_intra;
    mvdblockdata_t m_inter;
    // The threaded form's state; m_rowQuant and m_rowIframe hold the picture being coded.
    std::unique_ptr<RowPool> m_pool;
    std::unique_ptr<UnitBits[]> m_unitBits;
    std::vector<Scratch> m_scratch;
    int m_unitsPerRow = 0;
    int m_rowQuant = 1, m_rowIframe = 1;
    // The frame being coded and its bytes that the frame copy takes.
    const unsigned char* m_frame = nullptr;
    size_t m_length = 0;
    bool m_topDown = false; // the frame's first row in memory is the picture's top row
};
