/*
 * Turns failed HRESULTs into exceptions that carry their place in the source, and writes such
 * exceptions to the log.
 */
#include "GenericDShow/CommonUtils/DshException.h"

#include "dxerr/dxerr.h"
#include "mfc/cstring.h"

namespace Dsh {
namespace Exception {

Generic::Generic(HRESULT hr, const char* file, int line, const char* text) : m_nLine(line), m_hr(hr) {
    if (file) m_strFile = file;
    if (text)
        for (const char* p = text; *p; ++p)
            m_strMessage.push_back(wchar_t(static_cast<unsigned char>(*p)));
}

} // namespace Exception

void ThrowIfFailed(HRESULT hr, const char* file, int line, const char* text) {
    // Success codes other than S_OK, such as S_FALSE, pass without a throw.
    if (FAILED(hr)) throw Exception::Generic(hr, file, line, text);
}

} // namespace Dsh

void LogDshException(ILog* pLog, const Dsh::Exception::Generic& e) {
    if (!pLog) return;
    CStringW text;
    text.Format(L"%ls\r\nHRESULT: 0x%08X: '%ls'", e.m_strMessage.c_str(), uint32_t(e.m_hr),
                DXGetErrorString9W(e.m_hr));
    pLog->WriteW(2, text, e.m_strFile.c_str(), e.m_nLine);
}
