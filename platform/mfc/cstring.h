// CStringW: MFC's wide string. One pointer wide; copies share the text by reference count and a
// write makes the text its own first, so host and library may hand strings to each other freely.
#pragma once
#include <atomic>
#include <cstdarg>
#include <string>

#include "win32/wintypes.h"

class CStringW {
  public:
    CStringW() = default;
    CStringW(const wchar_t* s);
    CStringW(const wchar_t* s, int n);
    CStringW(const std::wstring& s);
    // Widens a narrow text character by character (7-bit text reads the same).
    explicit CStringW(const char* s);
    CStringW(const CStringW& o);
    CStringW(CStringW&& o) noexcept;
    ~CStringW();
    CStringW& operator=(const CStringW& o);
    CStringW& operator=(CStringW&& o) noexcept;
    CStringW& operator=(const wchar_t* s);

    int GetLength() const;
    bool IsEmpty() const { return GetLength() == 0; }
    void Empty();
    operator const wchar_t*() const { return c_str(); }
    const wchar_t* GetString() const { return c_str(); }
    const wchar_t* c_str() const;
    std::wstring str() const;
    wchar_t GetAt(int i) const { return c_str()[i]; }
    wchar_t operator[](int i) const { return GetAt(i); }

    CStringW& operator+=(const CStringW& o);
    CStringW& operator+=(const wchar_t* s);
    CStringW& operator+=(wchar_t c);
    friend CStringW operator+(const CStringW& a, const CStringW& b);
    friend CStringW operator+(const CStringW& a, const wchar_t* b);
    friend CStringW operator+(const wchar_t* a, const CStringW& b);
    friend CStringW operator+(const CStringW& a, wchar_t b);

    int Compare(const wchar_t* s) const;
    int CompareNoCase(const wchar_t* s) const;
    friend bool operator==(const CStringW& a, const CStringW& b) { return a.Compare(b) == 0; }
    friend bool operator==(const CStringW& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CStringW& a, const CStringW& b) { return !(a == b); }
    // With a plain text on either side, as hosts compare (C++17 has no rewritten comparisons).
    friend bool operator!=(const CStringW& a, const wchar_t* b) { return !(a == b); }
    friend bool operator==(const wchar_t* a, const CStringW& b) { return b == a; }
    friend bool operator!=(const wchar_t* a, const CStringW& b) { return !(b == a); }
    friend bool operator<(const CStringW& a, const CStringW& b) { return a.Compare(b) < 0; }

    int Find(wchar_t c, int start = 0) const;
    int Find(const wchar_t* s, int start = 0) const;
    int ReverseFind(wchar_t c) const;
    CStringW Left(int n) const;
    CStringW Mid(int first) const;
    CStringW Mid(int first, int n) const;
    CStringW Right(int n) const;
    int Replace(const wchar_t* from, const wchar_t* to);
    CStringW& MakeLower();
    CStringW& MakeUpper();
    CStringW& Trim();

    // Formats read as on Windows: %s and %c take wide text, %S, %C, %hs and %hc narrow text,
    // %ls and %lc wide; %I64d and %I32d are 64- and 32-bit numbers.
    void Format(const wchar_t* fmt, ...);
    void FormatV(const wchar_t* fmt, va_list args);
    void AppendFormat(const wchar_t* fmt, ...);

    // A writable buffer of at least n characters; ReleaseBuffer(-1) takes the length up to the NUL.
    wchar_t* GetBuffer(int n);
    void ReleaseBuffer(int n = -1);

    // UTF-8, for the operating system's file names and for logs.
    std::string ToUtf8() const;
    static CStringW FromUtf8(const std::string& s);

  private:
    struct Data {
        std::atomic<int> refs{1};
        std::wstring text;
    };
    Data* m_p = nullptr;
    void own();
    void assign(std::wstring s);
};
typedef CStringW CString;
