#include "dshow/filters/avlog.h"

#include <cstdarg>
#include <string>

#include "velisk/platform_log.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr const char* kSource = "platform/dshow/filters/avlog.cpp";

// One message line as libav composes it ("[wmv2 @ 0x...] warning, ..."), gathered per thread:
// libav writes some lines in several calls, and the prefix only at a line's start.
struct PendingLine {
    std::string text;
    int level = AV_LOG_QUIET;
    int printPrefix = 1;
};

void ToPlatformLog(void* avcl, int level, const char* fmt, va_list args) {
    const int avLevel = level & 0xff; // the rest carries a colour hint
    if (avLevel > av_log_get_level()) return;
    thread_local PendingLine pending;
    char piece[1024];
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(avcl, level, fmt, copy, piece, sizeof piece, &pending.printPrefix);
    va_end(copy);
    if (pending.text.empty() || avLevel < pending.level) pending.level = avLevel;
    pending.text += piece;
    for (size_t end; (end = pending.text.find('\n')) != std::string::npos;) {
        std::string line = pending.text.substr(0, end);
        pending.text.erase(0, end + 1);
        if (!line.empty()) Platform_Log(PlatformLevelOfAvLevel(pending.level), line, kSource, __LINE__);
        pending.level = avLevel;
    }
}

[[maybe_unused]] const bool s_routed = [] {
    av_log_set_callback(&ToPlatformLog);
    return true;
}();

} // namespace

int PlatformLevelOfAvLevel(int avLevel) {
    return avLevel <= AV_LOG_ERROR ? 2 : 0;
}
