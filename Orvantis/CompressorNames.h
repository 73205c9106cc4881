// What the AVI chain tells its host when a compressor it was given by name is not installed: the
// name, and the names it could have given.
#pragma once
#include <string>
#include <vector>

#include "dshow/dshow.h"

// The friendly names of the devices of a category, in the category's order.
std::vector<std::wstring> FriendlyNamesOf(REFGUID category);

// "No video compressor is named 'DivX'; the installed video compressors are 'XviD MPEG-4 Codec'"
// (kind: "video" or "audio").
std::wstring MissingCompressorText(const wchar_t* kind, const std::wstring& name,
                                   const std::vector<std::wstring>& installed);
