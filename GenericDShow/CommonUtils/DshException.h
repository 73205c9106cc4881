// The exception of all graph building, and its entry in the process log.
#pragma once
#include <string>

#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "velisk/velisk.h"
#include "win32/hresult.h"

namespace Dsh {
namespace Exception {

// Carries the failed HRESULT, a message and the place of the failed step. Thrown by value,
// caught by const reference; a copy owns copies of both strings.
class DSHOWUTIL_API Generic {
  public:
    // Either text may be NULL and leaves its string empty. The narrow text is widened
    // character by character.
    Generic(HRESULT hr, const char* file, int line, const char* text);

    const std::wstring& GetMessage() const { return m_strMessage; }
    int GetLine() const { return m_nLine; }
    HRESULT GetHr() const { return m_hr; }
    const std::string& GetFile() const { return m_strFile; }

    std::string m_strFile;
    std::wstring m_strMessage;
    int m_nLine;
    HRESULT m_hr;
};

} // namespace Exception

// Throws Exception::Generic(hr, file, line, text) when hr is a failure.
DSHOWUTIL_API void ThrowIfFailed(HRESULT hr, const char* file, int line, const char* text);

} // namespace Dsh

// Writes the exception as one level-2 entry: the message, a line break, then
// "HRESULT: 0x%08X: '<symbolic name>'", filed under the exception's file and line.
// Does nothing without a log object.
DSHOWUTIL_API void LogDshException(ILog* pLog, const Dsh::Exception::Generic& e);

namespace Dsh {
// The same function under the library's namespace, for callers that name it Dsh::LogDshException.
using ::LogDshException;
} // namespace Dsh
