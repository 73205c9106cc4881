/*
 * Builds the sentences that say why a WMV profile cannot be used, and tests whether a name may
 * stand for a profile file. Nothing here opens a file or keeps state: names, folders, first bytes
 * and reasons all come from the caller.
 */
#include "Orvantis/WmvProfileMessages.h"

namespace {
std::wstring Quoted(const std::wstring& s) {
    return L"'" + s + L"'";
}

// Text whose first two bytes are both ASCII holds no UTF-16 little-endian ASCII character
// (whose second byte is 0); with UTF-8's byte-order mark it is UTF-8 for certain.
bool LooksUtf8(const uint8_t* bytes, size_t size) {
    // Tested first, because the mark's bytes are above 0x7F and the ASCII test below would turn
    // them down.
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return true;
    // "<?" as UTF-8 is 3C 3F and passes; as UTF-16 little-endian it starts 3C 00 and fails on the
    // zero.
    return size >= 2 && bytes[0] != 0 && bytes[0] < 0x80 && bytes[1] != 0 && bytes[1] < 0x80;
}
} // namespace

// Refusing separators and the two dot names keeps a name joined to the profile folder from leading
// out of it.
bool IsProfileFileName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

std::wstring BadProfileNameText(const std::wstring& name) {
    return L"the WMV profile name " + Quoted(name) +
           L" is no file name of the profile folder: a profile name holds no '/' or '\\' and is not '.' or "
           L"'..'";
}

std::wstring EmptyProfileNameText(const std::wstring& userFolder) {
    return L"the WMV profile name is empty: name a profile file of the profile folder " + userFolder;
}

std::wstring ProfileNotFoundText(const std::wstring& name, const std::wstring& userFolder,
                                 const std::wstring& commonFolder) {
    return L"the WMV profile " + Quoted(name) + L" is in neither the user's profile folder " + userFolder +
           L" nor the all-users profile folder " + commonFolder;
}

std::wstring ProfileNotOpenedText(const std::wstring& path, const std::wstring& cause) {
    return L"the WMV profile " + Quoted(path) + L" cannot be opened: " + cause;
}

std::wstring ProfileNotRegularText(const std::wstring& path) {
    return L"the WMV profile " + Quoted(path) + L" is not a regular file";
}

std::wstring ProfileNotLoadedText(const std::wstring& path, const uint8_t* bytes, size_t size,
                                  const std::wstring& reason) {
    const std::wstring profile = L"the WMV profile " + Quoted(path);
    // The size is tested before the bytes, so an empty file may come with a null pointer.
    if (size == 0) return profile + L" is empty";
    if (bytes && LooksUtf8(bytes, size))
        return profile + L" is UTF-8 text: a profile is UTF-16 little-endian text";
    return profile + L" is no profile that Windows Media can load" + (reason.empty() ? L"" : L": " + reason);
}
