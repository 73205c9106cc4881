#include "GenericDShow/CommonUtils/TextLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "mfc/cstring.h"

namespace Dsh {

namespace {
// Whether the banner has been written, in whichever file: once per process.
std::atomic<bool> g_bannerWritten{false};

struct File {
    std::FILE* f;
    ~File() {
        if (f) std::fclose(f);
    }
};
} // namespace

BOOL WriteTextLog(const char* path, BOOL bWithTime, const wchar_t* format, ...) {
    if (!path) return FALSE;
    // Binary: the lines carry their own CR LF, which text mode must not double.
    File file{std::fopen(path, "ab")};
    if (!file.f) return FALSE;

    CStringW text;
    if (!g_bannerWritten.exchange(true)) text = L"\r\nLOG_BEGIN: ---------------------------------------\r\n";
    if (bWithTime) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        text.AppendFormat(L"%04i/%02i/%02i %02i:%02i:%02i ", local.tm_year + 1900, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    }
    if (format) {
        CStringW message;
        va_list args;
        va_start(args, format);
        message.FormatV(format, args);
        va_end(args);
        text += message;
    }
    text += L"\r\n";
    const std::string bytes = text.ToUtf8();
    // A line that did not reach the file is no success.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.f) != bytes.size() || std::fflush(file.f) != 0)
        return FALSE;
    return TRUE;
}

} // namespace Dsh
