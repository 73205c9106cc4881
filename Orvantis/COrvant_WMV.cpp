#include "Orvantis/COrvant_WMV.h"

#include <memory>
#include <new>

#include "Filters/SilenceSourceAudioFilter.h"
#include "Filters/WaitEndOfStreamFilter.h"
#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "Orvantis/WmvProfileText.h"
#include "dshow/filters/asfwriter.h"
#include "win32/fileio.h"
#include "win32/shellfolders.h"
#include "wmf/wmsdk.h"

#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

using Dsh::ConnectFilters;
using Dsh::ConnectFiltersManually;
using Dsh::ConnectManually;

namespace {
// The folder separator of this platform.
constexpr wchar_t kSeparator[] = L"/";

// The profile file, open from its opening until RenderPins returns, on every way out.
struct ProfileFile {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~ProfileFile() { Close(); }
    void Close() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
};
} // namespace

bool COrvant_WMV::EnsureDirectory(const CStringW& strPath) {
    const DWORD attributes = GetFileAttributesW(strPath);
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return CreateDirectoryW(strPath, nullptr) != FALSE;
}

CStringW COrvant_WMV::GetProfileFolder(bool bCreate, int nFolder) {
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, nFolder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return CStringW();
    CStringW folder(path);
    folder += kSeparator;
    folder += L"Torvel";
    if (bCreate && !EnsureDirectory(folder)) return CStringW();
    folder += kSeparator;
    folder += L"WMVConfig";
    if (bCreate && !EnsureDirectory(folder)) return CStringW();
    folder += kSeparator;
    return folder;
}

HRESULT COrvant_WMV::RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) {
    if (NULL == m_pspd) {
        ORV_TRACE("COrvant_WMV::RenderPins if ( NULL == m_pspd )");
        return -1;
    }
    if (true == m_pspd->m_strOutFileName.IsEmpty()) {
        ORV_TRACE("COrvant_WMV::RenderPins if ( true == m_pspd->m_strOutFileName.IsEmpty() )");
        return -2;
    }
    // No graph or no video pin: nothing to build in, as in the other export objects.
    if (!pGraphBuilder || !pVideoPin) return E_POINTER;
    ORV_TRACE("COrvant_WMV::RenderPins It has begun");
    ProfileFile file;
    try {
        CComPtr<IBaseFilter> pASFWriter, pWaitFilter, pSurSoundFilter;
        CComPtr<IFileSinkFilter> pFileSink;
        CComPtr<IConfigAsfWriter> pConfigAsfWriter;
        CComPtr<IWMProfileManager> pProfileManager;
        CComPtr<IWMProfile> pProfile;

        ORV_STEP(pASFWriter.CoCreateInstance(CLSID_WMAsfWriter),
                 "In COrvant_WMV::RenderPins: pASFWriter.CoCreateInstance( CLSID_WMAsfWriter )");
        ORV_STEP(pGraphBuilder->AddFilter(pASFWriter, L"ASF File Writer"),
                 "In COrvant_WMV::RenderPins: pGraphBuilder->AddFilter( pASFWriter, L\"ASF File Writer\" )");
        ORV_STEP(pASFWriter->QueryInterface(IID_IFileSinkFilter, (void**)&pFileSink),
                 "In COrvant_WMV::RenderPins: pASFWriter->QueryInterface(IID_IFileSinkFilter, (void **) "
                 "&pFileSink)");
        ORV_STEP(pFileSink->SetFileName(m_pspd->m_strOutFileName, NULL),
                 "In COrvant_WMV::RenderPins: pFileSink->SetFileName( m_pspd->m_strOutFileName , NULL)");

        ORV_STEP(CreateWaitEndOfStreamFilter((void**)&pWaitFilter),
                 "In COrvant_WMV::RenderPins: CreateWaitEndOfStreamFilter( & pWaitFilter )");
        ORV_STEP(pGraphBuilder->AddFilter(pWaitFilter, L"WaitEndOfStream Filter"),
                 "In COrvant_WMV::RenderPins: pGraphBuilder->AddFilter( pWaitFilter, L\"WaitEndOfStream "
                 "Filter\" )");
        // Not direct: the graph may put a converter to RGB32 before the wait filter.
        ORV_STEP(ConnectManually(pGraphBuilder, pVideoPin, pWaitFilter, 0),
                 "In COrvant_WMV::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pWaitFilter, 0 )");

        ORV_TRACE("COrvant_WMV::RenderPins Config");
        ORV_STEP(pASFWriter->QueryInterface(IID_IConfigAsfWriter, (void**)&pConfigAsfWriter),
                 "In COrvant_WMV::RenderPins: pASFWriter->QueryInterface(IID_IConfigAsfWriter, (void **) "
                 "&pConfigAsfWriter)");
        ORV_STEP(WMCreateProfileManager(&pProfileManager),
                 "In COrvant_WMV::RenderPins: WMCreateProfileManager( & pProfileManager )");

        const CStringW strProfile = GetProfileFolder(true, CSIDL_APPDATA) + m_pspd->m_strWMVProfile;
        WIN32_FIND_DATAW found;
        HANDLE hFind = FindFirstFileW(strProfile, &found);
        if (hFind != INVALID_HANDLE_VALUE) {
            FindClose(hFind);
        } else {
            ORV_TRACE("COrvant_WMV::RenderPins Profile Not found");
            ORV_TRACE("COrvant_WMV::RenderPins Profile Copy");
            // A failed copy shows when the profile is opened.
            CopyFileW(GetProfileFolder(false, CSIDL_COMMON_APPDATA) + m_pspd->m_strWMVProfile, strProfile,
                      FALSE);
        }

        file.h = CreateFileW(strProfile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.h == INVALID_HANDLE_VALUE) {
            ORV_ERROR("COrvant_WMV::RenderPins Open File Bad");
            throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "");
        }
        ORV_TRACE("COrvant_WMV::RenderPins Open File Suc");

        DWORD dwSizeHigh = 0;
        const DWORD dwSize = GetFileSize(file.h, &dwSizeHigh);
        if (dwSize == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
            throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "Bad GetFileSize.");
        // The size and the terminator must fit one 32-bit count.
        if (dwSizeHigh != 0 || dwSize > 0xFFFFFFFFu - 3)
            throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "Bad GetFileSize.");

        // Room for a whole NUL unit after the bytes, zero-filled.
        const size_t cbBuffer = size_t(dwSize) + 2 + (dwSize & 1);
        std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbBuffer]());
        if (!buffer) throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "");
        DWORD dwRead = 0;
        if (!ReadFile(file.h, buffer.get(), dwSize, &dwRead, nullptr))
            throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "Can't read profile.");
        CStringW str(ProfileTextFromBytes(buffer.get(), cbBuffer));
        buffer.reset();
        str = ReplaceImageSize(str.str(), m_pspd->m_nOutX, m_pspd->m_nOutY);

        ORV_STEP(
            pProfileManager->LoadProfileByData(str.GetString(), &pProfile),
            "In COrvant_WMV::RenderPins: pProfileManager->LoadProfileByData( str.GetBuffer(), & pProfile )");
        ORV_STEP(pConfigAsfWriter->ConfigureFilterUsingProfile(pProfile),
                 "In COrvant_WMV::RenderPins: pConfigAsfWriter->ConfigureFilterUsingProfile(pProfile)");

        ORV_STEP(
            ConnectFiltersManually(pGraphBuilder, pWaitFilter, 0, pASFWriter, 1, true),
            "In COrvant_WMV::RenderPins: ConnectFiltersManually( pGraphBuilder, pWaitFilter, 0, pASFWriter, "
            "1, true )");
        if (NULL == pAudioPin) {
            ORV_STEP(CreateSilenceSourceFilter((void**)&pSurSoundFilter),
                     "In COrvant_WMV::RenderPins: CreateSilenceSourceFilter( & pSurSoundFilter )");
            ORV_STEP(
                pGraphBuilder->AddFilter(pSurSoundFilter, L"Silence Audio Source Filter"),
                "In COrvant_WMV::RenderPins: pGraphBuilder->AddFilter( pSurSoundFilter, L\"Silence Audio "
                "Source Filter\" )");
            ORV_STEP(
                ConnectFilters(pGraphBuilder, pSurSoundFilter, pASFWriter),
                "In COrvant_WMV::RenderPins: ConnectFilters( pGraphBuilder, pSurSoundFilter, pASFWriter )");
        } else {
            ORV_STEP(
                ConnectManually(pGraphBuilder, pAudioPin, pASFWriter, 0),
                "In COrvant_WMV::RenderPins: ConnectManually( pGraphBuilder, pAudioPin, pASFWriter, 0 )");
        }
        file.Close();
        ORV_TRACE("COrvant_WMV::RenderPins exit");
        return S_OK;
    } catch (const Dsh::Exception::Generic& e) {
        ORV_TRACE("COrvant_WMV::RenderPins catch");
        file.Close();
        LogDshException(g_pLog, e);
        return e.m_hr;
    }
}
