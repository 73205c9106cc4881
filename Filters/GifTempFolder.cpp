/*
 * Makes and removes one temporary folder; a non-empty m_path marks that there is one to remove.
 */
#include "Filters/GifTempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "mfc/cstring.h"
#include "win32/files.h"

GifTempFolder::~GifTempFolder() {
    Remove();
}

HRESULT GifTempFolder::Create(const std::wstring& parent) {
    Remove();
    std::string name = CStringW(parent.c_str()).ToUtf8() + "gifac-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 and fails rather than take one that exists.
    if (!mkdtemp(buffer.data())) return HresultFromErrno(errno);
    m_path = CStringW::FromUtf8(buffer.data()).str() + L"/";
    return S_OK;
}

void GifTempFolder::Remove() {
    if (m_path.empty()) return;
    // rmdir refuses a folder that still holds files.
    rmdir(CStringW(m_path.c_str()).ToUtf8().c_str());
    m_path.clear();
}
