/*
 * Implements a wide string whose copies share one reference-counted Data until one of them
 * changes. Whole new texts go through assign, which drops the old Data; edits in place call own
 * first, which makes the Data private. A null m_p stands for the empty string, so the readers test
 * for it or go through c_str. Format strings are translated from Windows conventions before the C
 * library sees them, and the UTF-8 conversions treat each wchar_t as one code point.
 */
#include "mfc/cstring.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

CStringW::CStringW(const wchar_t* s) {
    if (s && *s) assign(s);
}
CStringW::CStringW(const wchar_t* s, int n) {
    if (s && n > 0) assign(std::wstring(s, size_t(n)));
}
CStringW::CStringW(const std::wstring& s) {
    if (!s.empty()) assign(s);
}
// Each byte becomes the character of the same value, without UTF-8 decoding. The unsigned cast
// keeps 0xE9 at U+00E9 instead of a sign-extended value; use FromUtf8 for UTF-8 text.
CStringW::CStringW(const char* s) {
    if (!s) return;
    std::wstring w;
    for (; *s; ++s)
        w.push_back(wchar_t(static_cast<unsigned char>(*s)));
    if (!w.empty()) assign(std::move(w));
}
CStringW::CStringW(const CStringW& o) : m_p(o.m_p) {
    // Relaxed order is enough, since o already holds a reference and the Data cannot vanish
    // meanwhile.
    if (m_p) m_p->refs.fetch_add(1, std::memory_order_relaxed);
}
CStringW::CStringW(CStringW&& o) noexcept : m_p(o.m_p) {
    o.m_p = nullptr;
}
CStringW::~CStringW() {
    Empty();
}

CStringW& CStringW::operator=(const CStringW& o) {
    if (o.m_p) o.m_p->refs.fetch_add(1, std::memory_order_relaxed);
    Empty();
    m_p = o.m_p;
    return *this;
}
CStringW& CStringW::operator=(CStringW&& o) noexcept {
    // Without this test, moving a string onto itself would empty it.
    if (this != &o) {
        Empty();
        m_p = o.m_p;
        o.m_p = nullptr;
    }
    return *this;
}
CStringW& CStringW::operator=(const wchar_t* s) {
    // Copied first because s may point into the text that assign is about to free; NULL becomes
    // the empty string.
    std::wstring copy = s ? s : L"";
    assign(std::move(copy));
    return *this;
}

void CStringW::Empty() {
    // A previous count of 1 means this was the last holder. The acquire-release order makes other
    // threads' work on the Data visible before it is deleted.
    if (m_p && m_p->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_p;
    m_p = nullptr;
}

// Taking s by value means that the new text is complete before Empty frees the old one.
void CStringW::assign(std::wstring s) {
    Empty();
    if (!s.empty()) {
        m_p = new Data;
        m_p->text = std::move(s);
    }
}

// Call this before any write to m_p->text. It guarantees a non-null Data with no other holder: an
// empty string gets a new Data, a shared one is copied, and a private one is kept.
void CStringW::own() {
    if (!m_p) {
        m_p = new Data;
    } else if (m_p->refs.load(std::memory_order_acquire) > 1) {
        Data* d = new Data;
        d->text = m_p->text;
        Empty();
        m_p = d;
    }
}

int CStringW::GetLength() const {
    return m_p ? int(m_p->text.size()) : 0;
}
const wchar_t* CStringW::c_str() const {
    return m_p ? m_p->text.c_str() : L"";
}
std::wstring CStringW::str() const {
    return m_p ? m_p->text : std::wstring();
}

CStringW& CStringW::operator+=(const CStringW& o) {
    return *this += o.c_str();
}
CStringW& CStringW::operator+=(const wchar_t* s) {
    if (s && *s) {
        std::wstring add(s); // s may point into our own text
        own();
        m_p->text += add;
    }
    return *this;
}
CStringW& CStringW::operator+=(wchar_t c) {
    own();
    m_p->text.push_back(c);
    return *this;
}
CStringW operator+(const CStringW& a, const CStringW& b) {
    // r shares a's text at first; the append then gives r its own copy, so a is unchanged.
    CStringW r(a);
    r += b;
    return r;
}
CStringW operator+(const CStringW& a, const wchar_t* b) {
    CStringW r(a);
    r += b;
    return r;
}
CStringW operator+(const wchar_t* a, const CStringW& b) {
    CStringW r(a);
    r += b;
    return r;
}
CStringW operator+(const CStringW& a, wchar_t b) {
    CStringW r(a);
    r += b;
    return r;
}

int CStringW::Compare(const wchar_t* s) const {
    return std::wcscmp(c_str(), s ? s : L"");
}
int CStringW::CompareNoCase(const wchar_t* s) const {
    const wchar_t* a = c_str();
    const wchar_t* b = s ? s : L"";
    // Both strings are folded one character at a time, and the shorter one sorts first because its
    // terminator is compared as 0.
    for (;; ++a, ++b) {
        wint_t ca = std::towlower(wint_t(*a)), cb = std::towlower(wint_t(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

int CStringW::Find(wchar_t c, int start) const {
    // The range test also covers a null m_p, whose length is 0.
    if (start < 0 || start >= GetLength()) return -1;
    size_t i = m_p->text.find(c, size_t(start));
    return i == std::wstring::npos ? -1 : int(i);
}
int CStringW::Find(const wchar_t* s, int start) const {
    // Unlike the character search, start may equal the length, so an empty s is found at the end:
    // position 3 in "abc".
    if (!s || start < 0 || start > GetLength()) return -1;
    size_t i = str().find(s, size_t(start));
    return i == std::wstring::npos ? -1 : int(i);
}
int CStringW::ReverseFind(wchar_t c) const {
    if (!m_p) return -1;
    size_t i = m_p->text.rfind(c);
    return i == std::wstring::npos ? -1 : int(i);
}
CStringW CStringW::Left(int n) const {
    return Mid(0, n);
}
CStringW CStringW::Mid(int first) const {
    return Mid(first, GetLength());
}
CStringW CStringW::Mid(int first, int n) const {
    int len = GetLength();
    first = std::clamp(first, 0, len);
    // first must be clamped before n, so that the upper bound len - first is not negative. Mid(4,
    // 10) of "abcdef" gives "ef".
    n = std::clamp(n, 0, len - first);
    return CStringW(c_str() + first, n);
}
CStringW CStringW::Right(int n) const {
    int len = GetLength();
    n = std::clamp(n, 0, len);
    return Mid(len - n, n);
}
int CStringW::Replace(const wchar_t* from, const wchar_t* to) {
    if (!from || !*from || !m_p) return 0;
    // All three texts are copied before any change, so from and to may point into this string.
    std::wstring f(from), t(to ? to : L""), s = m_p->text;
    int count = 0;
    // The search resumes after the inserted text, so it ends even when to contains from: "a" to
    // "aa" turns "aba" into "aabaa" with a count of 2.
    for (size_t pos = 0; (pos = s.find(f, pos)) != std::wstring::npos; pos += t.size(), ++count)
        s.replace(pos, f.size(), t);
    if (count) assign(std::move(s));
    return count;
}
CStringW& CStringW::MakeLower() {
    if (m_p) {
        // Without a private Data, the change would show in every copy that shares the text.
        own();
        for (wchar_t& c : m_p->text)
            c = wchar_t(std::towlower(wint_t(c)));
    }
    return *this;
}
CStringW& CStringW::MakeUpper() {
    if (m_p) {
        own();
        for (wchar_t& c : m_p->text)
            c = wchar_t(std::towupper(wint_t(c)));
    }
    return *this;
}
CStringW& CStringW::Trim() {
    std::wstring s = str();
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(wint_t(s[b])))
        ++b;
    while (e > b && std::iswspace(wint_t(s[e - 1])))
        --e;
    // If the text is all white space, b meets e and the result is the empty string.
    assign(s.substr(b, e - b));
    return *this;
}

namespace {

// A wide format as Windows reads it, rewritten for the C library here: in a wide format Windows
// takes %s and %c for wide text and %S, %C, %hs, %hc for narrow text, where the C library takes
// %s and %c for narrow text and needs %ls and %lc for wide. %I64, %I32 and %I become ll, nothing
// and z. Everything else stands as written, %ls and %lc included.
std::wstring PortableWideFormat(const wchar_t* fmt) {
    std::wstring out;
    for (const wchar_t* p = fmt; *p;) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        out += *p++;
        // Both signs are copied together, or the second would be taken for the start of a new
        // conversion.
        if (*p == L'%') {
            out += *p++;
            continue;
        }
        // The test of *p is needed because wcschr also finds the terminating null, and the loop
        // would run past the end.
        while (*p && std::wcschr(L"-+ #0123456789.*", *p))
            out += *p++;
        std::wstring length;
        // The longer prefixes are tested before plain I: %I64d becomes %lld, %I32d becomes %d and
        // %Iu becomes %zu.
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            length = L"ll";
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            p += 3;
        } else if (p[0] == L'I') {
            length = L"z";
            p += 1;
        } else {
            while (*p && std::wcschr(L"hlLjztw", *p))
                length += *p++;
        }
        const wchar_t conversion = *p ? *p++ : L'\0';
        switch (conversion) {
        case L's':
        case L'c':
            // no length: wide; h: narrow; l (or w): wide
            out += length == L"h" ? L"" : L"l";
            out += conversion;
            break;
        case L'S':
        case L'C':
            // Narrow is the default here, so %S becomes %s and %lS becomes %ls.
            out += length == L"l" || length == L"w" ? L"l" : L"";
            out += wchar_t(std::towlower(wint_t(conversion)));
            break;
        // The format ended inside a conversion; what was read so far is returned.
        case L'\0':
            out += length;
            return out;
        default:
            out += length;
            out += conversion;
        }
    }
    return out;
}

} // namespace

void CStringW::FormatV(const wchar_t* windowsFmt, va_list args) {
    const std::wstring portable = PortableWideFormat(windowsFmt);
    const wchar_t* fmt = portable.c_str();
    std::vector<wchar_t> buf(256);
    for (;;) {
        va_list copy;
        // Each attempt consumes its argument list, so it works on a copy and args stays fresh for
        // the next.
        va_copy(copy, args);
        // vswprintf gives a negative result when the buffer is too small and does not tell the
        // size needed. The buffer therefore grows from 256 to 1024, 4096 and so on. An argument
        // that cannot be converted fails in the same way, hence the limit below.
        int n = std::vswprintf(buf.data(), buf.size(), fmt, copy);
        va_end(copy);
        if (n >= 0 && size_t(n) < buf.size()) {
            // The old text is replaced only now, so arguments may point into this string.
            assign(std::wstring(buf.data(), size_t(n)));
            return;
        }
        if (buf.size() > (1u << 24)) { // a format that cannot be met: keep nothing rather than loop
            Empty();
            return;
        }
        buf.resize(buf.size() * 4);
    }
}
void CStringW::Format(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}
void CStringW::AppendFormat(const wchar_t* fmt, ...) {
    // Formatting into a separate string leaves this one intact for the arguments; if formatting
    // fails, nothing is appended.
    CStringW add;
    va_list args;
    va_start(args, fmt);
    add.FormatV(fmt, args);
    va_end(args);
    *this += add;
}

// Gives room for n characters plus the terminator and never shortens the text. Until ReleaseBuffer
// runs, the length includes the padding, and a copy made meanwhile would share the buffer being
// written.
wchar_t* CStringW::GetBuffer(int n) {
    own();
    if (int(m_p->text.size()) < n) m_p->text.resize(size_t(n));
    return m_p->text.data();
}
void CStringW::ReleaseBuffer(int n) {
    if (!m_p) return;
    // A negative n takes the length up to the first null: 5 characters written after
    // GetBuffer(260) leave a length of 5. A larger n is cut to the buffer's size.
    if (n < 0) n = int(std::wcslen(m_p->text.c_str()));
    m_p->text.resize(size_t(std::min<int>(n, int(m_p->text.size()))));
    if (m_p->text.empty()) Empty();
}

std::string CStringW::ToUtf8() const {
    std::string out;
    for (const wchar_t* p = c_str(); *p; ++p) {
        uint32_t c = uint32_t(*p);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC is written as E2 82 AC: the top 4 bits, then two groups of 6.
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | c >> 18));
            out.push_back(char(0x80 | (c >> 12 & 0x3F)));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

CStringW CStringW::FromUtf8(const std::string& s) {
    std::wstring w;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of bytes that follow; -1 marks a byte that
        // cannot start a sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // With following bytes expected, the last of them must lie inside s; a sequence cut off at
        // the end becomes a marker.
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            w.push_back(0xFFFD); // not UTF-8: keep a marker rather than misread what follows
            ++i;
            continue;
        }
        // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following
        // bytes.
        uint32_t v = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) ok = false;
            v = v << 6 | (d & 0x3F);
        }
        w.push_back(ok ? wchar_t(v) : wchar_t(0xFFFD));
        // After a bad sequence only the lead byte is skipped, so C3 41 gives the marker and then
        // "A".
        i += size_t(ok ? extra + 1 : 1);
    }
    return CStringW(w);
}
