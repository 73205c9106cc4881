// The shell's special folders, mapped onto the XDG data folders of Linux.
//
//   CSIDL_APPDATA         the user's data folder: $XDG_DATA_HOME, else $HOME/.local/share
//   CSIDL_COMMON_APPDATA  the data folder shared by every user: $ORVANTIS_COMMON_APPDATA, else the
//                         data folder of the installed package, found from where the platform
//                         library lies (PREFIX/share beside PREFIX/lib, when it holds Torvel/),
//                         else the build tree's share/ beside the library (when it holds
//                         Torvel/), else the one the build was configured for (CMake's
//                         CMAKE_INSTALL_FULL_DATADIR, e.g. /usr/local/share)
//
// The paths come without a trailing separator.
#pragma once
#include "win32/hresult.h"

#define CSIDL_APPDATA 0x001a
#define CSIDL_COMMON_APPDATA 0x0023
// Combined with a folder id: create the folder (and the folders above it) when it is missing.
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

typedef void* HTOKEN;

// S_OK with the folder's path in pszPath (MAX_PATH characters); E_FAIL when the folder does not
// exist (and was not to be, or could not be, created); E_INVALIDARG for another folder id, a
// missing buffer or a path longer than MAX_PATH - 1.
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HTOKEN hToken, DWORD dwFlags, LPWSTR pszPath);
