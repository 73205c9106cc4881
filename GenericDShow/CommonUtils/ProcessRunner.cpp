#include "GenericDShow/CommonUtils/ProcessRunner.h"

#include <cwchar>

#include "win32/pipeprocess.h"

namespace Dsh {

namespace {
const int kMaxPath = 259;         // characters, without the terminator
const int kMaxCommandLine = 1023; // characters, without the terminator
const DWORD kReadSize = 256;
} // namespace

CStringW ProcessFolderOf(const wchar_t* folder) {
    CStringW given = folder ? folder : L"";
    const int n = given.GetLength();
    // The backslash a Windows caller ends a folder with is this platform's separator.
    if (n > 0 && given[n - 1] == L'\\') return given.Left(n - 1) + L"/";
    return given;
}

CStringW ProcessPathOf(const wchar_t* folder, const wchar_t* program) {
    CStringW path = ProcessFolderOf(folder);
    if (!path.IsEmpty() && path[path.GetLength() - 1] != L'/') path += L'/';
    path += program ? program : L"";
    if (path.GetLength() > kMaxPath) return CStringW();
    return path;
}

CStringW ProcessCommandLineOf(const CStringW& path, const wchar_t* parameters) {
    if (path.Find(L'"') >= 0) return CStringW();
    CStringW line = L"\"" + path + L"\" " + (parameters ? parameters : L"");
    if (line.GetLength() > kMaxCommandLine) return CStringW();
    return line;
}

BOOL RunProcessWithPipe(const wchar_t* program, const wchar_t* parameters, const wchar_t* folder,
                        DWORD* pExitCode, ProcessOutputCallback callback, DWORD_PTR userValue, WORD) {
    if (!program || !*program) return FALSE;
    const CStringW path = ProcessPathOf(folder, program);
    if (path.IsEmpty()) return FALSE;
    const CStringW commandLine = ProcessCommandLineOf(path, parameters);
    if (commandLine.IsEmpty()) return FALSE;

    const CStringW currentFolder = ProcessFolderOf(folder);
    PipedProcess child;
    if (!child.Start(commandLine, currentFolder.IsEmpty() ? nullptr : currentFolder.c_str())) return FALSE;
    char buffer[kReadSize + 1];
    try {
        auto deliver = [&](DWORD n) {
            buffer[n] = 0;
            if (callback) callback(buffer, userValue);
        };
        for (;;) {
            DWORD n = 0;
            if (!child.Read(buffer, kReadSize, &n)) n = 0;
            if (n > 0) deliver(n);
            if (n == kReadSize) continue; // there may be more at once
            if (child.Wait(100) != WAIT_TIMEOUT) break;
        }
        // What the program wrote just before it ended is still in the pipe: hand it on too.
        for (;;) {
            DWORD n = 0;
            if (!child.Read(buffer, kReadSize, &n) || n == 0) break;
            deliver(n);
            if (n < kReadSize) break;
        }
    } catch (...) {
        // The program goes on running; its pipe closes here.
        child.Detach();
        return FALSE;
    }
    DWORD code = 0;
    if (!child.GetExitCode(&code)) return FALSE;
    if (pExitCode) *pExitCode = code;
    return TRUE;
}

} // namespace Dsh
