// Error reports for a person: a message box that does not block its caller, the box of one
// graph-building exception, one box listing a collection of them, and their entries in the log.
// Every box has the caption "DshHelper" and runs on a thread of its own. The exception's message
// and file name are shown as they are, percent signs included.
#pragma once
#include <vector>

#include "GenericDShow/CommonUtils/DshException.h"
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "mfc/cstring.h"
#include "win32/messagebox.h"
#include "win32/wintypes.h"

namespace Dsh {

// The exceptions of one job, in the order the problems arose.
typedef std::vector<Exception::Generic> ExceptionArray;

// Shows the box (text copied during the call, style flags of MessageBoxW) on a new thread and
// returns at once; no box when the thread cannot be started.
DSHOWUTIL_API void ShowMessageBoxAsync(const wchar_t* text, UINT type);

// One error box (MB_ICONERROR | MB_SETFOREGROUND):
// "DirectShow error: <message>\nin '<file>'\nat <line> line\nHRESULT code = <hr>(0x<HR>):\n\"<name>\"".
DSHOWUTIL_API void ShowDshException(const Exception::Generic& e);

// One warning box (MB_ICONWARNING | MB_SETFOREGROUND) listing every item, numbered from 1, each
// followed by a line of 54 hyphens; nothing at all for an empty collection.
DSHOWUTIL_API void ShowNonCriticalErrors(const ExceptionArray& errors);

// The texts of the two boxes.
DSHOWUTIL_API CStringW DshExceptionText(const Exception::Generic& e);
DSHOWUTIL_API CStringW NonCriticalErrorsText(const ExceptionArray& errors);

} // namespace Dsh

// LogDshException for every item, first to last.
DSHOWUTIL_API void LogDshExceptions(ILog* pLog, const Dsh::ExceptionArray& errors);

namespace Dsh {
// Also reachable as Dsh::LogDshExceptions.
using ::LogDshExceptions;
} // namespace Dsh
