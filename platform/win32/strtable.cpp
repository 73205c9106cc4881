/*
 * Keeps one process-wide map from a module handle and a string id to a text, which AddModuleString
 * fills, ClearModuleStrings empties for one module and LoadStringW reads. The three functions take
 * the same mutex, so they may be called from different threads.
 */
#include "win32/strtable.h"

#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {
struct Tables {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, UINT>, std::wstring> strings;
};
// Never destroyed, so that a pointer handed out stays valid to the end of the process.
Tables& tables() {
    static Tables* t = new Tables;
    return *t;
}
} // namespace

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax < 0) return 0;
    std::lock_guard<std::mutex> g(tables().lock);
    auto it = tables().strings.find({hInstance, uID});
    // The pointer aims into the map's own string, so replacing that entry or clearing its module
    // ends its use.
    if (cchBufferMax == 0) {
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = it == tables().strings.end() ? nullptr : it->second.c_str();
        return it == tables().strings.end() ? 0 : int(it->second.size());
    }
    if (it == tables().strings.end()) {
        lpBuffer[0] = 0;
        return 0;
    }
    // With cchBufferMax 4, "Hello" is stored as "Hel" and a NUL, and 3 is returned.
    size_t n = std::min<size_t>(it->second.size(), size_t(cchBufferMax - 1));
    std::wmemcpy(lpBuffer, it->second.c_str(), n);
    lpBuffer[n] = 0;
    return int(n);
}

void AddModuleString(HINSTANCE hInstance, UINT uID, LPCWSTR text) {
    std::lock_guard<std::mutex> g(tables().lock);
    tables().strings[{hInstance, uID}] = text ? text : L"";
}

void ClearModuleStrings(HINSTANCE hInstance) {
    std::lock_guard<std::mutex> g(tables().lock);
    for (auto it = tables().strings.begin(); it != tables().strings.end();)
        it = it->first.first == hInstance ? tables().strings.erase(it) : std::next(it);
}
