/*
 * Opens AVI files through libavformat and hands out reference-counted file and stream handles. A
 * file is first probed from its leading bytes, then opened with the AVI demuxer forced. Each
 * stream keeps its file alive, so file and streams may be released in any order.
 */
#include "win32/avifile.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "mfc/cstring.h"

struct AviFile {
    std::atomic<ULONG> refs{1};
    AVFormatContext* format = nullptr;
    ~AviFile() { avformat_close_input(&format); }
};

// Holds one counted reference to file. The index is the position among all streams of the
// container, not among those of one type.
struct AviStream {
    std::atomic<ULONG> refs{1};
    PAVIFILE file;
    int index;
};

namespace {
std::atomic<int> g_initialised{0};

DWORD typeOf(const AVStream* s) {
    switch (s->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return streamtypeVIDEO;
    case AVMEDIA_TYPE_AUDIO:
        return streamtypeAUDIO;
    default:
        return 0;
    }
}
} // namespace

void AVIFileInit() {
    ++g_initialised;
}
void AVIFileExit() {
    --g_initialised;
}

// The result is cleared before the other checks, so every later failure leaves it null.
HRESULT AVIFileOpenW(PAVIFILE* ppfile, LPCWSTR szFile, UINT uMode, LPCLSID) {
    if (!ppfile) return AVIERR_BADPARAM;
    *ppfile = nullptr;
    if (!szFile) return AVIERR_BADPARAM;
    // The whole value is compared, so OF_READ combined with another flag is refused too.
    if (uMode != OF_READ) return AVIERR_UNSUPPORTED;
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!avi) return AVIERR_UNSUPPORTED;
    const std::string path = CStringW(szFile).ToUtf8();
    // The file's first bytes decide whether it is an AVI file at all, before the demuxer reads it.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return AVIERR_FILEOPEN;
    // The probe may read past the data it is given, so zeroed padding follows the 4096 bytes and
    // is not counted in buf_size.
    std::vector<unsigned char> head(4096 + AVPROBE_PADDING_SIZE, 0);
    const size_t got = std::fread(head.data(), 1, 4096, f);
    std::fclose(f);
    AVProbeData probeData{};
    probeData.filename = "";
    probeData.buf = head.data();
    probeData.buf_size = int(got);
    int score = 0;
    if (av_probe_input_format3(&probeData, 1, &score) != avi || score < AVPROBE_SCORE_MAX / 2)
        return AVIERR_BADFORMAT;
    // Always as a file, whatever protocol name the path may begin with.
    AVFormatContext* probe = nullptr;
    if (avformat_open_input(&probe, ("file:" + path).c_str(), avi, nullptr) != 0) return AVIERR_FILEREAD;
    auto* file = new (std::nothrow) AviFile;
    // The demuxer context has no owner yet, so it must be closed here by hand.
    if (!file) {
        avformat_close_input(&probe);
        return AVIERR_MEMORY;
    }
    file->format = probe;
    *ppfile = file;
    return AVIERR_OK;
}

ULONG AVIFileRelease(PAVIFILE pfile) {
    if (!pfile) return 0;
    ULONG left = --pfile->refs;
    if (left == 0) delete pfile;
    return left;
}

HRESULT AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam) {
    if (!ppavi) return AVIERR_BADPARAM;
    *ppavi = nullptr;
    if (!pfile || lParam < 0) return AVIERR_BADPARAM;
    LONG seen = 0;
    for (unsigned i = 0; i < pfile->format->nb_streams; ++i) {
        if (fccType && typeOf(pfile->format->streams[i]) != fccType) continue;
        // Only matching streams are counted. With video, audio, audio and a request for audio 1,
        // the first is skipped, the second raises seen to 1, and the third matches, giving index
        // 2.
        if (seen++ != lParam) continue;
        auto* stream = new (std::nothrow) AviStream;
        if (!stream) return AVIERR_MEMORY;
        ++pfile->refs;
        stream->file = pfile;
        stream->index = int(i);
        *ppavi = stream;
        return AVIERR_OK;
    }
    return AVIERR_NODATA;
}

HRESULT AVIStreamOpenFromFileW(PAVISTREAM* ppavi, LPCWSTR szFile, DWORD fccType, LONG lParam, UINT mode,
                               CLSID* pclsidHandler) {
    if (!ppavi) return AVIERR_BADPARAM;
    *ppavi = nullptr;
    PAVIFILE file = nullptr;
    HRESULT hr = AVIFileOpenW(&file, szFile, mode, pclsidHandler);
    if (hr != AVIERR_OK) return hr;
    hr = AVIFileGetStream(file, ppavi, fccType, lParam);
    // Drops the reference from opening. On success the stream's own reference keeps the file open;
    // on failure this was the last one and the file closes.
    AVIFileRelease(file);
    return hr;
}

ULONG AVIStreamRelease(PAVISTREAM pavi) {
    if (!pavi) return 0;
    ULONG left = --pavi->refs;
    if (left == 0) {
        // The file pointer is read from the stream, so this must come before the delete.
        AVIFileRelease(pavi->file);
        delete pavi;
    }
    return left;
}
