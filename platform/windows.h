// <windows.h> as a DirectShow host uses it: the Win32 types, codes, memory macros, files, events,
// threads, message queues, message boxes and GUIDs of win32/, the registry functions, and, as the
// OLE headers bring them on Windows, COM with the structured storage, monikers, the running
// object table (<objbase.h>) and variants. What differs from Windows is listed in dshow/dshow.h.
#pragma once
#include "com/variant.h"
#include "objbase.h"
#include "win32/events.h"
#include "win32/files.h"
#include "win32/guid.h"
#include "win32/hresult.h"
#include "win32/memory.h"
#include "win32/messagebox.h"
#include "win32/messages.h"
#include "win32/registry.h"
#include "win32/showwindow.h"
#include "win32/threads.h"
#include "win32/wintypes.h"
