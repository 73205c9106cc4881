#include "support/y4m_fixture.h"

namespace {
std::string frames(int width, int height, int count) {
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    std::string out;
    for (int n = 0; n < count; ++n) {
        out += "FRAME\n";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(char((x * 3 + y * 2 + n * 5) & 0xFF));
        out.append(size_t(cw) * ch, char(128 + (n & 31)));
        out.append(size_t(cw) * ch, char(128 - (n & 31)));
    }
    return out;
}
} // namespace

std::string Y4mBytes(const Y4mSpec& spec, Y4mDamage damage) {
    const std::string header = "YUV4MPEG2 W" + std::to_string(spec.width) + " H" +
                               std::to_string(spec.height) + " F" + spec.rate + " Ip A1:1 C" + spec.colour +
                               "\n";
    switch (damage) {
    case Y4mDamage::None:
        return header + frames(spec.width, spec.height, spec.frames);
    case Y4mDamage::HeaderOnly:
        return header;
    case Y4mDamage::LastFrameCut: {
        std::string body = frames(spec.width, spec.height, spec.frames);
        const size_t frameBytes = body.size() / size_t(spec.frames);
        body.resize(body.size() - frameBytes / 2);
        return header + body;
    }
    case Y4mDamage::GarbageFrameHeader: {
        std::string body = frames(spec.width, spec.height, spec.frames);
        const size_t frameBytes = body.size() / size_t(spec.frames);
        body.replace(3 * frameBytes, 5, "XRAME");
        return header + body;
    }
    case Y4mDamage::NarrowerFrames:
        return header + frames(spec.width - 2, spec.height, spec.frames);
    }
    return header;
}

std::string DamageName(Y4mDamage damage) {
    switch (damage) {
    case Y4mDamage::None:
        return "Intact";
    case Y4mDamage::LastFrameCut:
        return "LastFrameCut";
    case Y4mDamage::GarbageFrameHeader:
        return "GarbageFrameHeader";
    case Y4mDamage::NarrowerFrames:
        return "NarrowerFrames";
    case Y4mDamage::HeaderOnly:
        return "HeaderOnly";
    }
    return "Unknown";
}
