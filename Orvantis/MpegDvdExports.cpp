// The exports that finish the MPEG and DVD exports: QV_CreateMPG converts the intermediate file
// into the MPEG file the host names; QV_CreateDVD converts it into a temporary MPEG file, builds
// an ISO image of it and burns the image, telling the user of a failure in a message box.
#include "GenericDShow/CommonUtils/SystemUtils.h"
#include "Orvantis/DvdJobCode.h"
#include "Orvantis/DvdMpegConversion.h"
#include "Orvantis/LogHolder.h"
#include "mfc/afxmessagebox.h"
#include "mfc/modulestate.h"
#include "orvantis/orvantis.h"
#include "quarrow/quarrow.h"
#include "win32/files.h"
#include "zembrik/zembrik.h"

#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

namespace {

constexpr DWORD kTempPathChars = 256;

// What a conversion's result means for the job: ffmpeg not started, or refused, is a conversion
// that did not run; ffmpeg that ran and failed left no MPEG file to build the image from.
DvdJobCode JobCodeOf(int converted) {
    switch (converted) {
    case kDvdMpegDone:
        return kDvdJobDone;
    case kDvdMpegFailed:
        return kDvdJobNoMpeg;
    default:
        return kDvdJobNotConverted;
    }
}

// The steps of one DVD job. A failing step throws its code; the names are set as soon as they
// are known, so that the caller deletes whatever the job made.
void RunDvdJob(const CStringW& input, const ExportSettings* pspd, CStringW* isoName, CStringW* mpegName) {
    WCHAR folder[kTempPathChars] = {};
    const DWORD length = GetTempPathW(kTempPathChars, folder);
    if (length == 0 || length >= kTempPathChars) throw kDvdJobNoTempFolder;

    CStringW guid;
    Dsh::CreateGuid(nullptr, &guid);
    *isoName = CStringW(folder) + guid + L".iso";
    *mpegName = CStringW(folder) + guid + L".mpg";

    // No conversion starts before a device has been found.
    DWORD deviceInfo = 0;
    const int device = QueryDevices(&deviceInfo);
    if (device < 0) throw kDvdJobNoDevice;

    if (!pspd) throw kDvdJobNotConverted;
    const DvdJobCode converted = JobCodeOf(
        ConvertToDvdMpeg(input, *mpegName, pspd->m_nVideoBitrate, pspd->m_nAudioBitrate, pspd->m_nTVSystem));
    if (converted != kDvdJobDone) throw converted;
    if (!Dsh::FileExists(*mpegName, nullptr)) throw kDvdJobNoMpeg;

    if (IsoBuild(*mpegName, Dsh::GetAppFolder(), *isoName, deviceInfo) == 0) throw kDvdJobNoImage;
    if (IsoBurnEx(device, *isoName) != 0) throw kDvdJobBurnFailed;
}

} // namespace

extern "C" ORVANTIS_API int QV_CreateMPG(CStringW strInput, ExportSettings* pspd) {
    ORV_TRACE("QV_CreateMPG Beg");
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const int result = pspd ? ConvertToDvdMpeg(strInput, pspd->m_strOutFileName, pspd->m_nVideoBitrate,
                                               pspd->m_nAudioBitrate, pspd->m_nTVSystem)
                            : kDvdMpegBadTvSystem;
    ORV_TRACE("QV_CreateMPG End");
    return result;
}

extern "C" ORVANTIS_API int QV_CreateDVD(CStringW strInput, ExportSettings* pspd) {
    ORV_TRACE("QV_CreateDVD Beg");
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    int result = kDvdJobNoTempFolder;
    CStringW isoName, mpegName;
    try {
        RunDvdJob(strInput, pspd, &isoName, &mpegName);
        result = kDvdJobDone;
    } catch (DvdJobCode code) {
        result = code;
        CStringW text;
        text.Format(L"Error during create dvd.\nError code: %i", code);
        AfxMessageBox(text, MB_OK);
    } catch (...) {
        result = kDvdJobNoTempFolder;
        AfxMessageBox(L"Conversion crushed.", MB_OK);
    }
    // Whether or not they were ever made.
    if (!mpegName.IsEmpty()) DeleteFileW(mpegName);
    if (!isoName.IsEmpty()) DeleteFileW(isoName);
    ORV_TRACE("QV_CreateDVD End");
    return result;
}
