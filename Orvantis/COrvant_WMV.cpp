/*
 * Builds the WMV export around the system's ASF writer, which a profile file configures.
 * RenderPins connects the video to a wait filter, finds the profile in the user's folder or the
 * shared one, reads it, puts the output size into its text and loads it into the writer. Only then
 * are video and sound connected to the writer, because its inputs follow from the profile; a
 * silence source takes the place of missing sound. Failures inside the try block travel as
 * exceptions to one handler, which logs them and returns their HRESULT.
 */
#include "Orvantis/COrvant_WMV.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Filters/SilenceSourceAudioFilter.h"
#include "Filters/WaitEndOfStreamFilter.h"
#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "GenericDShow/CommonUtils/SystemUtils.h"
#include "Orvantis/WmvProfileMessages.h"
#include "Orvantis/WmvProfileText.h"
#include "com/errorinfo.h"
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

// The reason a failing call left as the thread's error information, if any.
std::wstring ErrorDescription() {
    // GetErrorInfo hands over the thread's error object and clears it, so this must run soon after
    // the failing call and gives text only once. The comparison is with S_OK because S_FALSE, a
    // success code, means there is no object. The description belongs to the caller: it is copied,
    // then freed, and SysFreeString accepts null.
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    BSTR text = nullptr;
    std::wstring description;
    if (SUCCEEDED(info->GetDescription(&text)) && text) description = text;
    SysFreeString(text);
    return description;
}

// A profile folder as the user is shown it: its path, or why there is none.
std::wstring ShownFolder(const CStringW& strFolder, int nFolder) {
    // Expects a result of GetProfileFolder, where empty means failure. The base folder is then
    // asked for again, this time without the create flag, to tell a subfolder that could not be
    // made from a base that cannot be had at all.
    if (!strFolder.IsEmpty()) return L"'" + strFolder.str() + L"'";
    WCHAR base[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, nFolder, nullptr, SHGFP_TYPE_CURRENT, base)))
        return L"'" + std::wstring(base) + L"/Torvel/WMVConfig/' (which cannot be made)";
    return L"(none: its data folder cannot be had)";
}

// The profile file, open from its opening until RenderPins returns, on every way out.
struct ProfileFile {
    // INVALID_HANDLE_VALUE stands for no file, and it is also what CreateFileW returns on failure,
    // so its result can be stored here unchecked. The struct owns the handle and must not be
    // copied, or two destructors would close the same one.
    HANDLE h = INVALID_HANDLE_VALUE;
    ~ProfileFile() { Close(); }
    // Resetting the handle makes a second call harmless: RenderPins closes early on its normal and
    // caught ways out, and the destructor then finds nothing to do.
    void Close() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
};
} // namespace

// Makes one level only, so the parent must exist. Anything already at the path settles the answer
// at once: a folder gives true, a plain file of that name gives false.
bool COrvant_WMV::EnsureDirectory(const CStringW& strPath) {
    const DWORD attributes = GetFileAttributesW(strPath);
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (CreateDirectoryW(strPath, nullptr)) return true;
    // Another export may have made it in the meantime: a folder is what was wanted.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    // The same error is reported when a file took the name, so the attributes are read again
    // before success is claimed.
    const DWORD now = GetFileAttributesW(strPath);
    return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Returns the folder with a closing separator, so a file name can be appended directly, or an
// empty string on failure. bCreate governs only the two subfolders; the base folder is requested
// with the create flag either way. With bCreate false the path comes back even if the subfolders
// do not exist, and the caller finds out on opening.
CStringW COrvant_WMV::GetProfileFolder(bool bCreate, int nFolder) {
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, nFolder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return CStringW();
    CStringW folder(path);
    folder += kSeparator;
    folder += L"Torvel";
    // The outer folder has to come first, since EnsureDirectory cannot make both levels in one
    // call.
    if (bCreate && !EnsureDirectory(folder)) return CStringW();
    folder += kSeparator;
    folder += L"WMVConfig";
    if (bCreate && !EnsureDirectory(folder)) return CStringW();
    folder += kSeparator;
    return folder;
}

// Does its own checks and catching instead of going through RenderFrame. Missing settings give -1
// and an empty output name -2, both negative and so failures to FAILED().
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
    // Declared outside the try block so that the handler can close the file before it logs, and so
    // that any other exception still closes it through the destructor.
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

        // The video is taken only as far as this filter for now. Its output is connected to the
        // ASF writer further down, after the profile has given the writer its inputs.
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

        // An empty name passes this check on purpose of the condition: the path is then a bare
        // folder, which is not accepted as a regular file below and gets its own failure text.
        const CStringW& strName = m_pspd->m_strWMVProfile;
        // A name is a file of the profile folder: no way out of it.
        if (!strName.IsEmpty() && !IsProfileFileName(strName.str()))
            throw StepFailure(E_INVALIDARG, ORV_LOG_SOURCE, __LINE__, "", BadProfileNameText(strName.str()));
        // The user's folder is created because a profile may be copied into it; the shared folder
        // is only a source, so its subfolders are not made.
        const CStringW strUserFolder = GetProfileFolder(true, CSIDL_APPDATA);
        const CStringW strCommonFolder = GetProfileFolder(false, CSIDL_COMMON_APPDATA);
        CStringW strProfile = strUserFolder + strName;
        // A profile in the user's folder wins over a shared one of the same name, so a user's
        // edits are kept. Only when it is absent does the shared folder come into play.
        if (strUserFolder.IsEmpty() || !Dsh::FileExists(strProfile, nullptr)) {
            ORV_TRACE("COrvant_WMV::RenderPins Profile Not found");
            const CStringW strShared = strCommonFolder + strName;
            // Stays false when either folder is missing or the copy fails. The path then ends as
            // the shared file, or as an empty string without a shared folder, which fails at the
            // opening below.
            bool bCopied = false;
            // Both folders or no copy: a path without its folder would be the current folder's.
            if (!strUserFolder.IsEmpty() && !strCommonFolder.IsEmpty()) {
                ORV_TRACE("COrvant_WMV::RenderPins Profile Copy");
                // One already there is never replaced: another export may have just made it.
                bCopied = CopyFileW(strShared, strProfile, TRUE) || GetLastError() == ERROR_FILE_EXISTS;
            }
            // Without the user's copy the shared profile is read where it lies: nothing is read
            // from, or written into, the current folder.
            if (!bCopied) strProfile = strCommonFolder.IsEmpty() ? CStringW() : strShared;
        }

        // OPEN_EXISTING means a missing profile is never created as an empty file. Sharing for
        // reading lets several exports hold the same profile open at once.
        file.h = CreateFileW(strProfile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        // Saved at once, since GetFileType and the calls after it may overwrite the thread's last
        // error. It has a meaning only when the handle is invalid.
        const DWORD dwOpenError = GetLastError();
        // Only a regular file is read: a FIFO or a device could hold the export for good.
        const bool bRegular = file.h != INVALID_HANDLE_VALUE && GetFileType(file.h) == FILE_TYPE_DISK;
        if (!bRegular) {
            ORV_ERROR("COrvant_WMV::RenderPins Open File Bad");
            std::wstring why;
            // The order of cases matters. An empty name comes first because its path is a folder
            // whatever the error says; next an opened handle that is no disk file, for which the
            // saved error says nothing; only then is that error used.
            if (strName.IsEmpty())
                why = EmptyProfileNameText(ShownFolder(strUserFolder, CSIDL_APPDATA));
            else if (file.h != INVALID_HANDLE_VALUE)
                why = ProfileNotRegularText(strProfile.str());
            else if (dwOpenError == ERROR_FILE_NOT_FOUND || dwOpenError == ERROR_PATH_NOT_FOUND)
                why = ProfileNotFoundText(strName.str(), ShownFolder(strUserFolder, CSIDL_APPDATA),
                                          ShownFolder(strCommonFolder, CSIDL_COMMON_APPDATA));
            else
                why = ProfileNotOpenedText(strProfile.str(), dwOpenError == ERROR_ACCESS_DENIED
                                                                 ? L"access is denied"
                                                                 : L"error " + std::to_wstring(dwOpenError));
            throw StepFailure(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "", why);
        }
        ORV_TRACE("COrvant_WMV::RenderPins Open File Suc");

        DWORD dwSizeHigh = 0;
        // The low half may truly be 0xFFFFFFFF for a very large file, so that value alone proves
        // no failure and the last error decides. The high half is examined separately below.
        const DWORD dwSize = GetFileSize(file.h, &dwSizeHigh);
        if (dwSize == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
            throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "Bad GetFileSize.");
        // The size and the terminator must fit one 32-bit count.
        if (dwSizeHigh != 0 || dwSize > 0xFFFFFFFFu - 3)
            throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "Bad GetFileSize.");

        // Room for a whole NUL unit after the bytes, zero-filled.
        const size_t cbBuffer = size_t(dwSize) + 2 + (dwSize & 1);
        // The count is always even, so it splits into whole 16-bit units: 5 bytes give 5 + 2 + 1 =
        // 8, and 6 bytes give 6 + 2 = 8. The nothrow form yields null for the check below, where
        // std::bad_alloc would pass by the handler of this method.
        std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbBuffer]());
        if (!buffer) throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "");
        DWORD dwRead = 0;
        if (!ReadFile(file.h, buffer.get(), dwSize, &dwRead, nullptr))
            throw Dsh::Exception::Generic(E_UNEXPECTED, ORV_LOG_SOURCE, __LINE__, "Can't read profile.");
        // The full buffer size is passed, not the bytes read, so the zero unit at the end is part
        // of what the conversion sees.
        CStringW str(ProfileTextFromBytes(buffer.get(), cbBuffer));
        // The first bytes, kept to tell a refused text's encoding.
        const std::vector<BYTE> head(buffer.get(), buffer.get() + std::min<size_t>(dwRead, 4));
        // Released only now, after the text and the leading bytes have been taken from it.
        buffer.reset();
        // The output size goes into the text before it is loaded, so one profile serves different
        // frame sizes. The file itself was opened for reading only and keeps its own numbers.
        str = ReplaceImageSize(str.str(), m_pspd->m_nOutX, m_pspd->m_nOutY);

        // The result is kept instead of going through ORV_STEP because the failure text needs
        // more: the path, the first bytes and the thread's error description, which has to be
        // fetched before another call replaces it.
        const HRESULT hrLoad = pProfileManager->LoadProfileByData(str.GetString(), &pProfile);
        if (FAILED(hrLoad))
            throw StepFailure(
                hrLoad, ORV_LOG_SOURCE, __LINE__,
                "In COrvant_WMV::RenderPins: pProfileManager->LoadProfileByData( "
                "str.GetBuffer(), & pProfile )",
                ProfileNotLoadedText(strProfile.str(), head.data(), head.size(), ErrorDescription()));
        // This must precede the connections below: the ASF writer forms its input pins from the
        // streams of the profile. A failure names the profile and the frame size, since either may
        // be what the writer turns down.
        const HRESULT hrConfigure = pConfigAsfWriter->ConfigureFilterUsingProfile(pProfile);
        if (FAILED(hrConfigure))
            throw StepFailure(
                hrConfigure, ORV_LOG_SOURCE, __LINE__,
                "In COrvant_WMV::RenderPins: pConfigAsfWriter->ConfigureFilterUsingProfile(pProfile)",
                L"the WM ASF Writer cannot take the WMV profile '" + strProfile.str() + L"' for a frame of " +
                    std::to_wstring(m_pspd->m_nOutX) + L"x" + std::to_wstring(m_pspd->m_nOutY));

        // Here the video takes input 1 and the sound input 0, the reverse of the AVI, FLV and SWF
        // chains.
        ORV_STEP(
            ConnectFiltersManually(pGraphBuilder, pWaitFilter, 0, pASFWriter, 1, true),
            "In COrvant_WMV::RenderPins: ConnectFiltersManually( pGraphBuilder, pWaitFilter, 0, pASFWriter, "
            "1, true )");
        // Without a sound pin the writer's audio input would stay unconnected, so a source of
        // silence is put there.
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
        // Takes only the library's own exception type; others pass on to the caller.
        ORV_TRACE("COrvant_WMV::RenderPins catch");
        file.Close();
        LogDshException(g_pLog, e);
        return e.m_hr;
    }
}
