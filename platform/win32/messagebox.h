// A non-interactive message box: it prints its caption and text to standard error, hands them
// to a hook that a host or a test may set, and answers at once as if the user pressed OK (or
// the first button of the set).
#pragma once
#include "win32/wintypes.h"

#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_YESNO 0x4u
#define MB_ICONERROR 0x10u
#define MB_ICONWARNING 0x30u
#define MB_ICONINFORMATION 0x40u
#define MB_SETFOREGROUND 0x10000u
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Called for every box with its text, caption and style. NULL restores the default (none).
typedef void (*MessageBoxHook)(const WCHAR* text, const WCHAR* caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
