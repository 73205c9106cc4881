/*
 * Helpers for temporary names, sound detection in AVI files and folder removal. They share no
 * state, and failures show at most as an empty string or false.
 */
#include "GenericDShow/CommonUtils/FileUtils.h"

#include "GenericDShow/CommonUtils/SystemUtils.h"
#include "win32/avifile.h"
#include "win32/folders.h"

namespace Dsh {

CStringW GetUniqueTempPath() {
    WCHAR folder[MAX_PATH] = {};
    DWORD n = GetTempPathW(MAX_PATH, folder);
    // 0 means failure; a value of MAX_PATH or more is the length that would have been needed, with
    // no usable path in the buffer.
    if (n == 0 || n >= MAX_PATH) return CStringW();
    CStringW guid;
    CreateGuid(nullptr, &guid);
    return CStringW(folder) + guid;
}

bool HasAudioStream(CStringW path) {
    AVIFileInit();
    PAVISTREAM stream = nullptr;
    const bool found =
        AVIStreamOpenFromFileW(&stream, path, streamtypeAUDIO, 0, OF_READ, nullptr) == AVIERR_OK && stream;
    // The stream is released before AVIFileExit, which balances the AVIFileInit above on both
    // outcomes.
    if (stream) AVIStreamRelease(stream);
    AVIFileExit();
    return found;
}

void DeleteFolderTree(const CStringW& folder) {
    if (folder.IsEmpty()) return;
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    // A link is removed, never followed: its target is not part of the tree.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveDirectoryW(folder);
        return;
    }
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(folder + L"/*.*", &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const CStringW name = entry.cFileName;
            // Without this skip the recursion would enter the folder itself and its parent. The
            // continue still runs FindNextFileW in the loop condition.
            if (name == L"." || name == L"..") continue;
            const CStringW path = folder + L"/" + name;
            // A link to a directory needs RemoveDirectoryW, a link to a file DeleteFileW; neither
            // call enters the target.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveDirectoryW(path);
                else
                    DeleteFileW(path);
            } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteFolderTree(path);
            } else {
                DeleteFileW(path);
            }
        } while (FindNextFileW(search, &entry));
        // Closed before the folder is removed, because an open search can hold the directory.
        FindClose(search);
    }
    RemoveDirectoryW(folder);
}

} // namespace Dsh
