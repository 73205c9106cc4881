// String tables of modules and LoadStringW. A module carries the strings that were added for it
// (a library built here carries none of its own).
#pragma once
#include "win32/wintypes.h"

// Copies the string uID of the module's table into lpBuffer (cut to cchBufferMax - 1 characters
// and a NUL) and returns its length; 0 with an empty buffer when the module has no such string.
// With cchBufferMax 0, *(LPCWSTR*)lpBuffer gets a read-only pointer to the string instead.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

// Puts a string into the module's table (a host's resources, or a test's).
void AddModuleString(HINSTANCE hInstance, UINT uID, LPCWSTR text);
// Removes every string of the module's table.
void ClearModuleStrings(HINSTANCE hInstance);
