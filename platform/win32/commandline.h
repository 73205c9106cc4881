// The shell's CommandLineToArgvW: a Windows command line split into its arguments by the
// Windows rules, and LocalFree for the block it returns.
//
// The first argument (the program) runs to the next blank or tab, or, when it starts with a
// double quote, to the next double quote, with no other rule. The others are separated by
// blanks and tabs outside quotes; a double quote switches quoting on and off and is dropped;
// 2n backslashes before a double quote give n backslashes (the quote then switches quoting),
// 2n + 1 give n backslashes and a literal quote; backslashes before anything else stay as they
// are; inside quotes, a quote that closes them and a second one right behind it give a literal
// quote (and quoting stays off); three in a row give one literal quote. An empty line gives the
// executable's path as its one argument.
#pragma once
#include <string>
#include <vector>

#include "win32/wintypes.h"

typedef void* HLOCAL;

// One block holding the pointers (NULL-terminated) and the texts; free it with LocalFree.
// *pNumArgs gets the count. NULL (ERROR_INVALID_PARAMETER) without a count pointer.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

// Frees a block of CommandLineToArgvW; returns NULL.
HLOCAL LocalFree(HLOCAL hMem);

// The command line that CommandLineToArgvW splits back into args: a word holding a blank, a tab
// or a double quote, or an empty one, goes in double quotes, with its quotes and the backslashes
// before them escaped. The program (args[0]) is quoted when it holds a blank or a tab; it cannot
// carry a double quote.
std::string CommandLineOf(const std::vector<std::string>& args);
