#include "Filters/GifAccumulator.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "Filters/GifSinkFile.h"
#include "ombrith/ximagif.h"
#include "win32/files.h"
#include "win32/filesink.h"
#include "win32/wstdio.h"

namespace {

// Raised by every Begin, so the first export of a process carries 1.
std::atomic<int> g_gifSequence{0};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

} // namespace

GifAccumulator::~GifAccumulator() {
    DeleteTempFiles();
}

HRESULT GifAccumulator::Begin(int width, int height) {
    // The files of an earlier animation would otherwise stay behind with no record to find them.
    DeleteTempFiles();
    m_records.clear();
    m_folder.Remove();
    m_tempFolder.clear();
    m_active = false;
    m_hrFrames = S_OK;
    WCHAR folder[1024];
    const DWORD length = GetTempPathW(1024, folder);
    if (length == 0 || length >= 1024) return m_hrFrames = E_FAIL;
    if (width < 1 || height < 1) return E_INVALIDARG;
    // A folder of the export's own: a stale or planted file of a predictable name cannot be in it.
    if (HRESULT hr = m_folder.Create(folder); FAILED(hr)) return m_hrFrames = hr;
    m_tempFolder = m_folder.Path();
    const int sequence = ++g_gifSequence;
    m_stem = L"gifac-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(sequence) + L"-";
    m_width = width;
    m_height = height;
    m_active = true;
    return S_OK;
}

std::wstring GifAccumulator::FramePath(const std::wstring& frameNumber) const {
    return m_tempFolder + m_stem + frameNumber + L".gif";
}

HRESULT GifAccumulator::AddFrame(int delayMs, const BYTE* indices, int stride, const uint32_t* palette,
                                 DWORD count) {
    // Without Begin there is no folder and no stem: nothing may be written.
    if (!m_active) return E_UNEXPECTED;
    m_records.push_back({std::to_wstring(m_records.size() + 1), delayMs, false});
    GifFrameRecord& record = m_records.back();
    HRESULT hr = S_OK;
    CxImageGIF image;
    if (!indices || stride < m_width ||
        !image.CreateFromArray(indices, DWORD(m_width), DWORD(m_height), 8, DWORD(stride), false)) {
        hr = E_INVALIDARG;
    } else {
        if (palette) {
            RGBQUAD colours[256];
            const DWORD n = count < 256 ? count : 256;
            for (DWORD i = 0; i < n; ++i)
                colours[i] = {BYTE(palette[i]), BYTE(palette[i] >> 8), BYTE(palette[i] >> 16), 0};
            image.SetPalette(colours, n);
        }
        // "x": only a new file of our own, never one (or a link) that is already there.
        FileSink file;
        hr = file.Create(FramePath(record.frameNumber).c_str(), FileSink::Mode::Exclusive);
        if (SUCCEEDED(hr)) {
            record.stored = true;
            GifSinkFile io(&file);
            const bool encoded = image.Encode(&io);
            const HRESULT flushed = io.Flush();
            const HRESULT closed = file.Close();
            hr = FAILED(closed) ? closed : FAILED(flushed) ? flushed : encoded ? S_OK : E_FAIL;
        }
    }
    image.Destroy();
    if (FAILED(hr) && SUCCEEDED(m_hrFrames)) m_hrFrames = hr;
    return hr;
}

void GifAccumulator::SetLastDelay(int delayMs) {
    if (!m_records.empty()) m_records.back().delayMs = delayMs;
}

void GifAccumulator::DropLastFrame() {
    if (m_records.empty()) return;
    if (m_records.back().stored) DeleteFileW(FramePath(m_records.back().frameNumber).c_str());
    m_records.pop_back();
}

HRESULT GifAccumulator::WriteAnimation(const wchar_t* path) {
    HRESULT hr = m_hrFrames;
    if (!path) return E_POINTER;
    FileSink out;
    if (HRESULT created = out.Create(path, FileSink::Mode::Truncate); FAILED(created)) return created;
    // Each frame is read back and written on before the next is read, so that memory holds one
    // frame however long the animation.
    CxImageGIF encoder;
    GifSinkFile io(&out);
    CxGifAnimation animation(&io, encoder, true);
    bool added = true;
    for (const GifFrameRecord& record : m_records) {
        if (!record.stored) continue;
        CxImageGIF image;
        File file(_wfopen(FramePath(record.frameNumber).c_str(), L"rb"));
        CxIOFile in(file.get());
        if (!file || !image.Decode(&in)) {
            if (SUCCEEDED(hr)) hr = E_FAIL;
            continue;
        }
        image.SetFrameDelay(DWORD(record.delayMs > 0 ? record.delayMs / 10 : 0));
        if (added) added = animation.Add(image);
    }
    const bool encoded = animation.End() && added;
    const HRESULT flushed = io.Flush();
    // The file's first failure (a full disk, a file too large) says more than E_FAIL.
    const HRESULT closed = out.Close();
    encoder.Destroy();
    if (SUCCEEDED(hr)) hr = FAILED(closed) ? closed : FAILED(flushed) ? flushed : encoded ? S_OK : E_FAIL;
    return hr;
}

void GifAccumulator::DeleteTempFiles() {
    for (GifFrameRecord& record : m_records) {
        if (!record.stored) continue;
        DeleteFileW(FramePath(record.frameNumber).c_str());
        record.stored = false;
    }
}

int GifAccumulator::Reset() {
    DeleteTempFiles();
    m_records.clear();
    m_folder.Remove();
    m_tempFolder.clear();
    m_width = m_height = 0;
    m_active = false;
    m_hrFrames = S_OK;
    return 0;
}
