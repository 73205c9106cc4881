// What the WMV export tells its host when a profile cannot be used: which profile, where it was
// looked for, and what is wrong with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A profile is named by a file name of the profile folder: not empty, no folder separator ('/'
// or '\'), and neither "." nor "..".
bool IsProfileFileName(const std::wstring& name);
std::wstring BadProfileNameText(const std::wstring& name);
std::wstring EmptyProfileNameText(const std::wstring& userFolder);

// The folders are given as they are to be shown: a quoted path, or why there is none.
std::wstring ProfileNotFoundText(const std::wstring& name, const std::wstring& userFolder,
                                 const std::wstring& commonFolder);
std::wstring ProfileNotOpenedText(const std::wstring& path, const std::wstring& cause);
std::wstring ProfileNotRegularText(const std::wstring& path);
// A text the profile manager refused, from the file's first bytes (none for an empty file):
// empty, UTF-8 where UTF-16 belongs, or the manager's reason (where the XML reader stopped), when
// it gives one.
std::wstring ProfileNotLoadedText(const std::wstring& path, const uint8_t* bytes, size_t size,
                                  const std::wstring& reason);
