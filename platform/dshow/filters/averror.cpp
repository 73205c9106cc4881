/*
 * Turns a libav error number into readable text, or a numbered fallback message.
 */
#include "dshow/filters/averror.h"

extern "C" {
#include <libavutil/error.h>
}

std::string AvErrorText(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(err, text, sizeof text) < 0) return "libav error " + std::to_string(err);
    return text;
}
