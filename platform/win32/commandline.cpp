/*
 * Converts between a Windows command line and a list of arguments, in both directions. split walks
 * the text once, with programOf taking the first word by its simpler rule, and CommandLineToArgvW
 * packs the result into one malloc block that LocalFree releases. CommandLineOf writes the escapes
 * that split undoes, so a change to the quote or backslash rules on one side needs the matching
 * change on the other.
 */
#include "win32/commandline.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win32/files.h"

namespace {

bool blank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The program: up to the next quote when quoted, else up to the next blank.
const wchar_t* programOf(const wchar_t* s, std::wstring& out) {
    if (*s == L'"') {
        for (++s; *s && *s != L'"'; ++s)
            out.push_back(*s);
        if (*s == L'"') ++s;
    } else {
        for (; *s && !blank(*s); ++s)
            out.push_back(*s);
    }
    return s;
}

std::vector<std::wstring> split(const wchar_t* s) {
    std::vector<std::wstring> args(1);
    s = programOf(s, args[0]);
    while (blank(*s))
        ++s;
    if (!*s) return args;

    std::wstring arg;
    bool inQuotes = false;
    // Length of the backslash run at the end of arg. The run is stored as it comes and cut back
    // only if a quote follows: of three backslashes one stays, and the odd count makes the quote
    // literal.
    size_t backslashes = 0;
    for (;;) {
        wchar_t c = *s;
        // The end of the text ends an argument even inside quotes. arg is pushed even when empty,
        // so a lone pair of quotes gives an empty argument.
        if (!c || (blank(c) && !inQuotes)) {
            args.push_back(arg);
            arg.clear();
            backslashes = 0;
            while (blank(*s))
                ++s;
            if (!*s) break;
            continue;
        }
        if (c == L'\\') {
            arg.push_back(c);
            ++backslashes;
            ++s;
            continue;
        }
        if (c != L'"') {
            arg.push_back(c);
            backslashes = 0;
            ++s;
            continue;
        }
        // A quote: the backslashes before it are halved.
        arg.resize(arg.size() - backslashes + backslashes / 2);
        // Quotes seen in this run, counted from the quoting state: 0 outside quotes, 1 inside.
        int quotes = inQuotes ? 1 : 0;
        if (backslashes % 2)
            arg.push_back(L'"'); // escaped: a literal quote, quoting unchanged
        else
            ++quotes;
        backslashes = 0;
        // Three quotes met outside quoting count 1, 2, 3, which gives one literal quote with
        // quoting off. Two met inside start from 1 and count 2, 3, with the same result.
        for (++s; *s == L'"'; ++s) {
            if (++quotes == 3) {
                arg.push_back(L'"');
                quotes = 0;
            }
        }
        inQuotes = quotes == 1;
    }
    return args;
}

} // namespace

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
    if (!pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> args;
    if (!lpCmdLine || !*lpCmdLine) {
        WCHAR exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        args.push_back(exe);
    } else {
        args = split(lpCmdLine);
    }
    size_t chars = 0;
    for (const auto& a : args)
        chars += a.size() + 1;
    // The pointers come first, where malloc's alignment suits them, with one more for the closing
    // null. Arguments of 1 and 2 characters take 3 pointers, then 2 + 3 characters.
    const size_t pointers = (args.size() + 1) * sizeof(LPWSTR);
    auto* block = static_cast<unsigned char*>(std::malloc(pointers + chars * sizeof(WCHAR)));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto** argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<WCHAR*>(block + pointers);
    for (size_t i = 0; i < args.size(); ++i) {
        argv[i] = text;
        std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(WCHAR));
        text += args[i].size() + 1;
    }
    argv[args.size()] = nullptr;
    *pNumArgs = int(args.size());
    return argv;
}

HLOCAL LocalFree(HLOCAL hMem) {
    std::free(hMem);
    return nullptr;
}

std::string CommandLineOf(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i > 0) line += ' ';
        const bool quoted = a.empty() || a.find_first_of(i == 0 ? " \t" : " \t\"") != std::string::npos;
        if (!quoted) {
            line += a;
            continue;
        }
        line += '"';
        // Backslashes waiting for what follows them. An argument that ends in one gets it doubled,
        // since a single one would make the closing quote literal when the line is split.
        size_t backslashes = 0;
        for (char c : a) {
            if (c == '\\') {
                ++backslashes;
            } else {
                // Backslashes before a quote are doubled, and the quote escaped.
                if (c == '"' && i > 0) line.append(backslashes + 1, '\\');
                backslashes = 0;
            }
            line += c;
        }
        // Before the closing quote, too.
        if (i > 0) line.append(backslashes, '\\');
        line += '"';
    }
    return line;
}
