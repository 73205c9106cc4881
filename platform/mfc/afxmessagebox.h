// MFC's message box of an application or library: the caption is the application's name (the
// module's file name when the application object was given none), and the box is modal; on
// this platform it is the non-interactive box of win32/messagebox.h and answers at once.
#pragma once
#include "win32/messagebox.h"

int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
