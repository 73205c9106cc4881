// Win32 basic types with their Windows widths, whatever the Linux data model.
#pragma once
// Every header of the package reaches this one first; they use inline variables, if constexpr
// and std::string_view.
#if !defined(__cplusplus) || __cplusplus < 201703L
#error "The Orvantis headers need C++17 or later (-std=c++17, -std=c++20)."
#endif
#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// 32 bits as on Windows; the plain long of 64-bit Linux has 64, which would change structure
// layouts.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// As a typedef, this cannot be combined with "unsigned"; use ULONGLONG for that.
typedef int64_t __int64;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef LONG_PTR LPARAM;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LRESULT;
typedef char CHAR;
// wchar_t has 32 bits on Linux, not 16, so data laid out as UTF-16 must be converted and not cast.
typedef wchar_t WCHAR;
typedef WCHAR OLECHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* BSTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* LPOLESTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* PVOID;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
// This and the window and module handles are all void*, so the compiler does not notice when one
// is passed for another.
typedef void* HANDLE;
typedef void* HWND;
typedef void* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef DWORD COLORREF;
typedef float FLOAT;
typedef double DOUBLE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

#define MAX_PATH 260
// All bits set, not null, so a null test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INFINITE 0xFFFFFFFFu

// Red lies in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211, from which GetGValue takes
// 0x22.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// The first character lies in the lowest byte: 'W','M','V','2' gives 0x32564D57.
#define MAKEFOURCC(a, b, c, d)                                                                               \
    ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

#define STDMETHODCALLTYPE
#define STDMETHOD(name) virtual HRESULT name
#define STDMETHOD_(type, name) virtual type name
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define WINAPI
#define CALLBACK

typedef struct tagRECT {
    LONG left, top, right, bottom;
} RECT;
typedef struct tagSIZE {
    LONG cx, cy;
} SIZE;
typedef struct tagPOINT {
    LONG x, y;
} POINT;

// Both views share the same eight bytes; on a little-endian machine QuadPart 0x100000005 reads as
// HighPart 1 and LowPart 5.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;
