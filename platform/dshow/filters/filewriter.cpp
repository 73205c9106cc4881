#include "dshow/filters/filewriter.h"

#include "dshow/filters/filterclass.h"

#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

#include "com/combase.h"
#include "dshow/filters/positionedfile.h"
#include "dshow/renderer.h"

namespace {

class FileWriter : public CBaseRenderer, public IFileSinkFilter, public IPositionedFileSink {
  public:
    FileWriter(LPUNKNOWN outer, HRESULT* phr) : CBaseRenderer(CLSID_FileWriter, L"File Writer", outer, phr) {}

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
        if (riid == IID_IPositionedFileSink)
            return GetInterface(static_cast<IPositionedFileSink*>(this), ppv);
        return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        if (!*pszFileName) return E_INVALIDARG;
        CAutoLock lock(&m_InterfaceLock);
        m_fileName = pszFileName;
        return S_OK;
    }
    HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override {
        if (!ppszFileName) return E_POINTER;
        CAutoLock lock(&m_InterfaceLock);
        size_t bytes = (m_fileName.size() + 1) * sizeof(wchar_t);
        *ppszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!*ppszFileName) return E_OUTOFMEMORY;
        std::wmemcpy(*ppszFileName, m_fileName.c_str(), m_fileName.size() + 1);
        if (pmt) {
            *pmt = {};
            pmt->majortype = MEDIATYPE_Stream;
            pmt->subtype = MEDIASUBTYPE_Avi;
        }
        return S_OK;
    }

    HRESULT GetOpenFile(std::shared_ptr<PositionedFile>* file) override {
        if (!file) return E_POINTER;
        CAutoLock lock(&m_RendererLock);
        *file = m_file;
        return m_file ? S_OK : VFW_E_WRONG_STATE;
    }

    HRESULT CheckMediaType(const CMediaType* pmt) override {
        if (!pmt) return E_POINTER;
        return *pmt->Type() == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The file is open from the start of streaming to its end; a filter upstream that holds it
    // (IPositionedFileSink) keeps it open a little longer, to complete it.
    HRESULT OnStartStreaming() override {
        m_file.reset();
        if (m_fileName.empty()) return E_FAIL;
        m_file = PositionedFile::Create(m_fileName);
        return m_file ? S_OK : E_FAIL;
    }
    HRESULT OnStopStreaming() override {
        m_file.reset();
        return S_OK;
    }
    HRESULT DoRenderSample(IMediaSample* pSample) override {
        BYTE* data = nullptr;
        if (!m_file || FAILED(pSample->GetPointer(&data))) return E_FAIL;
        size_t length = size_t(pSample->GetActualDataLength());
        if (length && !m_file->Append(data, length)) return E_FAIL;
        return S_OK;
    }

  private:
    std::wstring m_fileName;
    std::shared_ptr<PositionedFile> m_file; // under the renderer lock
};

[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_FileWriter, &CreateFileWriter);
    return true;
}();

} // namespace

HRESULT CreateFileWriter(LPUNKNOWN outer, REFIID riid, void** ppv) {
    return CreateFilterClass<FileWriter>(outer, riid, ppv);
}
