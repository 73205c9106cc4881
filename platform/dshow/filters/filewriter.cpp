/*
 * Appends the bytes of incoming stream samples to a file. The name comes from SetFileName or from
 * a saved graph through Load, and is used when streaming starts; samples are then appended in the
 * order they are rendered until streaming stops. The open file is a shared pointer, so an upstream
 * filter that got it from GetOpenFile can go on using it after this filter has let go. The methods
 * that set or return the name take the interface lock, while GetOpenFile takes the renderer lock
 * for the file.
 */
#include "dshow/filters/filewriter.h"

#include "dshow/filters/filterclass.h"

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

#include "com/combase.h"
#include "dshow/filters/positionedfile.h"
#include "dshow/persiststream.h"
#include "dshow/renderer.h"
#include "mfc/cstring.h"
#include "velisk/platform_log.h"
#include "win32/files.h"

namespace {

constexpr const char* kSource = "platform/dshow/filters/filewriter.cpp";

class FileWriter : public CBaseRenderer,
                   public IFileSinkFilter,
                   public IPersistStream,
                   public IPositionedFileSink {
  public:
    FileWriter(LPUNKNOWN outer, HRESULT* phr) : CBaseRenderer(CLSID_FileWriter, L"File Writer", outer, phr) {}

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        // Each interface base has its own address within the object, so the cast decides which
        // method table the caller receives. IUnknown and the renderer's interfaces fall through to
        // the base class.
        if (riid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
        if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
        if (riid == IID_IPositionedFileSink)
            return GetInterface(static_cast<IPositionedFileSink*>(this), ppv);
        return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        // An empty name is refused because OnStartStreaming reads it as no name set.
        if (!*pszFileName) return E_INVALIDARG;
        CAutoLock lock(&m_InterfaceLock);
        // Only the name changes here. A file already open stays in use, and the new name counts
        // from the next start of streaming.
        m_fileName = pszFileName;
        return S_OK;
    }
    HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override {
        if (!ppszFileName) return E_POINTER;
        CAutoLock lock(&m_InterfaceLock);
        // Room for the terminator is included, so with no name set the caller gets an empty string
        // and S_OK. The memory is the caller's to free with CoTaskMemFree.
        size_t bytes = (m_fileName.size() + 1) * sizeof(wchar_t);
        *ppszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!*ppszFileName) return E_OUTOFMEMORY;
        std::wmemcpy(*ppszFileName, m_fileName.c_str(), m_fileName.size() + 1);
        // The type is optional for the caller. It is a fixed answer and does not depend on the
        // connection or on the type passed to SetFileName.
        if (pmt) {
            *pmt = {};
            pmt->majortype = MEDIATYPE_Stream;
            pmt->subtype = MEDIASUBTYPE_Avi;
        }
        return S_OK;
    }

    // A saved graph keeps the file name: a 32-bit little-endian byte count and the UTF-8 path.
    HRESULT GetClassID(CLSID* pClassID) override { return CBaseRenderer::GetClassID(pClassID); }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Save(IStream* pStm, BOOL) override {
        if (!pStm) return E_POINTER;
        std::string path;
        {
            // The lock covers only the copy of the name, so a slow stream does not hold up other
            // callers.
            CAutoLock lock(&m_InterfaceLock);
            path = CStringW(m_fileName.c_str()).ToUtf8();
        }
        // Shifting fixes the byte order whatever the processor: a path of 300 bytes is stored as
        // 2C 01 00 00. An empty name is saved as four zero bytes with nothing after them.
        BYTE size[4] = {BYTE(path.size()), BYTE(path.size() >> 8), BYTE(path.size() >> 16),
                        BYTE(path.size() >> 24)};
        HRESULT hr = pStm->Write(size, 4, nullptr);
        if (SUCCEEDED(hr) && !path.empty()) hr = pStm->Write(path.data(), ULONG(path.size()), nullptr);
        return hr;
    }
    HRESULT Load(IStream* pStm) override {
        if (!pStm) return E_POINTER;
        BYTE size[4];
        ULONG got = 0;
        // A stream may report success for a short read, so the count is checked as well as the
        // result.
        if (FAILED(pStm->Read(size, 4, &got)) || got != 4) return VFW_E_INVALID_FILE_FORMAT;
        uint32_t n =
            uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 | uint32_t(size[3]) << 24;
        // The count comes from the stream, so it is bounded before it sets the size of an
        // allocation. GetSizeMax uses the same limit.
        if (n > 65536) return VFW_E_INVALID_FILE_FORMAT;
        std::string path(n, '\0');
        if (n && (FAILED(pStm->Read(path.data(), n, &got)) || got != n)) return VFW_E_INVALID_FILE_FORMAT;
        // The name is replaced only after the whole path was read; a failed load leaves the former
        // one in place.
        CAutoLock lock(&m_InterfaceLock);
        m_fileName = CStringW::FromUtf8(path).GetString();
        return S_OK;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override {
        if (!pcbSize) return E_POINTER;
        // An upper bound rather than the present size: four count bytes and the longest path Load
        // accepts, 65,540 in all.
        pcbSize->QuadPart = 4 + 65536;
        return S_OK;
    }

    HRESULT GetOpenFile(std::shared_ptr<PositionedFile>* file) override {
        if (!file) return E_POINTER;
        CAutoLock lock(&m_RendererLock);
        *file = m_file;
        // Outside streaming the caller gets a null pointer along with the error.
        return m_file ? S_OK : VFW_E_WRONG_STATE;
    }

    HRESULT CheckMediaType(const CMediaType* pmt) override {
        if (!pmt) return E_POINTER;
        return *pmt->Type() == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The file is open from the start of streaming to its end; a filter upstream that holds it
    // (IPositionedFileSink) keeps it open a little longer, to complete it.
    HRESULT OnStartStreaming() override {
        // The file of an earlier run is let go first, so after a failure below m_file is null and
        // DoRenderSample refuses samples.
        m_file.reset();
        if (m_fileName.empty()) {
            Platform_Log(2, "File Writer: no file name was set", kSource, __LINE__);
            return E_FAIL;
        }
        // Cleared so that a value left by some earlier call is not taken for the cause. If the
        // failing call sets none, EIO stands in.
        errno = 0;
        m_file = PositionedFile::Create(m_fileName);
        if (m_file) return S_OK;
        // The cause as the Win32 error it would be (a missing folder, no access...).
        const int err = errno ? errno : EIO;
        // err was copied beforehand because the logging calls may change errno.
        LogFailure("cannot create", err, __LINE__);
        return HresultFromErrno(err);
    }
    HRESULT OnStopStreaming() override {
        // This drops only the filter's own reference; the file closes when the last holder lets
        // go.
        m_file.reset();
        return S_OK;
    }
    HRESULT DoRenderSample(IMediaSample* pSample) override {
        BYTE* data = nullptr;
        if (!m_file || FAILED(pSample->GetPointer(&data))) return E_FAIL;
        size_t length = size_t(pSample->GetActualDataLength());
        errno = 0;
        // A sample without data succeeds and writes nothing.
        if (length && !m_file->Append(data, length)) {
            const int err = errno ? errno : EIO;
            LogFailure("cannot write", err, __LINE__);
            return HresultFromErrno(err);
        }
        return S_OK;
    }

  private:
    // line is the caller's, so the log entry points to the step that failed.
    void LogFailure(const char* what, int err, int line) {
        Platform_Log(2,
                     std::string("File Writer: ") + what + " " + CStringW(m_fileName.c_str()).ToUtf8() +
                         ": " + Platform_ErrnoText(err),
                     kSource, line);
    }
    std::wstring m_fileName;
    std::shared_ptr<PositionedFile> m_file; // under the renderer lock
};

// Only the class is registered here, with no device category, so this registration makes the
// filter available by its class ID.
[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_FileWriter, &CreateFileWriter);
    return true;
}();

} // namespace

HRESULT CreateFileWriter(LPUNKNOWN outer, REFIID riid, void** ppv) {
    return CreateFilterClass<FileWriter>(outer, riid, ppv);
}
