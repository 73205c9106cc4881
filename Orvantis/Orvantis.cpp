// The library's exports: the export-object factory and the log attachment.
#include <new>

#include "Orvantis/COrvant_AVI.h"
#include "Orvantis/COrvant_FLV.h"
#include "Orvantis/COrvant_GIF.h"
#include "Orvantis/COrvant_SWF.h"
#include "Orvantis/COrvant_WMV.h"
#include "Orvantis/ExportObject.h"

#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

namespace {
// Chooses the class by m_nExportType. The settings pointer is read without a test, so the caller
// must have ruled out null. With nothrow, a failed allocation gives the same null as an unknown
// type.
COrvant* NewExportObject(ExportSettings* pspd) {
    switch (pspd->m_nExportType) {
    case ORVANTIS_EXPORT_AVI:
        return new (std::nothrow) COrvant_AVI(pspd);
    case ORVANTIS_EXPORT_MPEG:
        return new (std::nothrow) COrvant_MPG(pspd);
    case ORVANTIS_EXPORT_DVD:
        return new (std::nothrow) COrvant_DVD(pspd);
    case ORVANTIS_EXPORT_FLV:
        return new (std::nothrow) COrvant_FLV(pspd);
    case ORVANTIS_EXPORT_SWF:
        return new (std::nothrow) COrvant_SWF(pspd);
    case ORVANTIS_EXPORT_GIF:
        return new (std::nothrow) COrvant_GIF(pspd);
    case ORVANTIS_EXPORT_WMV:
        // This constructor takes no settings, so they are stored before the object is handed out;
        // without them its RenderFrame would return -1.
        if (auto* wmv = new (std::nothrow) COrvant_WMV) {
            wmv->SetSettings(pspd);
            return wmv;
        }
        return nullptr;
    default:
        // 0, negative and 8 or above: no export of that type.
        return nullptr;
    }
}
} // namespace

// Null means no settings, an unknown type or no memory. The host ends the object through Release,
// which deletes it.
extern "C" ORVANTIS_API COrvant* QV_CreateExportObject(ExportSettings* pspd) {
    ORV_TRACE("QV_CreateExportObject Beg");
    if (!pspd) return nullptr;
    COrvant* object = NewExportObject(pspd);
    if (!object) ORV_TRACE("QV_CreateExportObject End");
    return object;
}

// Without a log there is nothing to attach to, and the host gets E_FAIL.
extern "C" ORVANTIS_API LONG QV_AttachExternalLog(void* pExternalLog) {
    if (!g_pLog) return E_FAIL;
    return g_pLog->AttachExternalLog(pExternalLog);
}
