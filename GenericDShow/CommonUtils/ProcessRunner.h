// Running a program with its output read while it runs, and waiting on a thread that owns
// windows without freezing them.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "mfc/cstring.h"
#include "win32/events.h"
#include "win32/showwindow.h"
#include "win32/wintypes.h"

namespace Dsh {

// Gets the output just read (a zero byte added behind it) and the caller's user value; its
// result is not looked at.
typedef int (*ProcessOutputCallback)(const char* text, DWORD_PTR userValue);

// Starts the program (relative to folder when one is given; the folder is also the child's
// current folder) with the parameters, hands everything it writes to its standard output and
// standard error to the callback in pieces of at most 256 bytes while it runs, and stores its
// exit code. TRUE when the program ran to its end and its exit code was read; FALSE when it
// could not be started, when its path (folder, separator and program) passes 259 characters or
// its command line 1,023, or at once, without waiting for the program, when the callback throws.
// The command line is split by the Windows rules into the program's arguments, never by a
// shell. The show state is for the child's window, which it does not have here. A stop of the
// process's children (win32/childstop.h) ends the program, whose exit code then says so.
DSHOWUTIL_API BOOL RunProcessWithPipe(const wchar_t* program, const wchar_t* parameters,
                                      const wchar_t* folder, DWORD* pExitCode, ProcessOutputCallback callback,
                                      DWORD_PTR userValue, WORD showState);

// The folder as this platform names it: a folder that ends in '\' ends in '/' instead, so that a
// folder given with or without its trailing backslash names the same place.
DSHOWUTIL_API CStringW ProcessFolderOf(const wchar_t* folder);
// The program's path: the folder (as ProcessFolderOf gives it), a '/' unless it already ends in
// one, the program; the program alone without a folder. Empty when it passes 259 characters.
DSHOWUTIL_API CStringW ProcessPathOf(const wchar_t* folder, const wchar_t* program);
// The command line: the path in double quotes, a blank, the parameters. Empty when it passes
// 1,023 characters or the path holds a double quote, which no quoting could carry.
DSHOWUTIL_API CStringW ProcessCommandLineOf(const CStringW& path, const wchar_t* parameters);

// Waits for the handle while handling the calling thread's messages: with bDispatchAll every
// message is dispatched, without it only WM_PAINT (all others, WM_QUIT included, are dropped).
// Returns as soon as the handle is signalled, whether messages come or not: WAIT_OBJECT_0,
// WAIT_ABANDONED or WAIT_FAILED.
DSHOWUTIL_API DWORD WaitWithMessageLoop(HANDLE hHandle, BOOL bDispatchAll);

} // namespace Dsh
