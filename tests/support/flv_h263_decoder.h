// libavcodec's FLV (Sorenson H.263) decoder, fed one coded picture at a time: what every player
// built on it shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "support/yuv_planes.h"

class FlvH263Decoder {
  public:
    FlvH263Decoder();
    ~FlvH263Decoder();
    FlvH263Decoder(const FlvH263Decoder&) = delete;
    FlvH263Decoder& operator=(const FlvH263Decoder&) = delete;

    // Decodes one picture into out (4:2:0 planes of the coded size). False, with error() telling
    // why, when the decoder refuses it or gives no picture for it.
    bool decode(const unsigned char* data, size_t size, Planes* out);
    const std::string& error() const { return m_error; }

  private:
    struct State;
    std::unique_ptr<State> m_state;
    std::string m_error;
};
