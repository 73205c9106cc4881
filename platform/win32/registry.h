// The registry, as far as a host can read it here: keys and values that a program writes live
// in the process's memory, and HKEY_LOCAL_MACHINE\Software\Classes\CLSID\{class}\InprocServer32
// (also reached as HKEY_CLASSES_ROOT\CLSID\{class}\InprocServer32) is answered from the class
// registry for every registered class: its default value is the full path of the module (shared
// library or executable) whose code registered the class, its "ThreadingModel" is "Both".
// A key written by the program takes the place of the answer for the same path. Names compare
// without regard to case.
#pragma once
#include "win32/wintypes.h"

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002)

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

#define ERROR_MORE_DATA 234L
#define ERROR_BADKEY 1010L

// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a key that is not there, ERROR_INVALID_PARAMETER.
LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
// A NULL or empty name is the key's default value. REG_SZ data are wide characters with their NUL.
LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
// Without lpData, *lpcbData gets the size; a buffer smaller than the value gives ERROR_MORE_DATA
// with the size needed, and nothing is written to it.
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
LONG RegCloseKey(HKEY hKey);
