// A graph in the running object table.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "GenericDShow/CommonUtils/RotUtils.h"
#include "com/rot.h"
#include "win32/messagebox.h"
#include "win32/wstdio.h"

namespace {

// Registers filter graphs in the running object table through the helpers and reads the table back
// to see the effect. entries() lists the names in the table, and expectedName() rebuilds the name
// that a graph should have there. Counts of that name and of the graph's references, taken before,
// during and after, show that an entry holds the graph until it is revoked.
ULONG refs(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

// The display names of the table's entries.
std::vector<std::wstring> entries() {
    std::vector<std::wstring> names;
    CComPtr<IRunningObjectTable> rot;
    GetRunningObjectTable(0, &rot);
    CComPtr<IEnumMoniker> e;
    rot->EnumRunning(&e);
    // Releasing mk in each round empties it before &mk receives the next moniker.
    for (CComPtr<IMoniker> mk; e->Next(1, &mk, nullptr) == S_OK; mk.Release()) {
        LPOLESTR name = nullptr;
        mk->GetDisplayName(nullptr, nullptr, &name);
        names.push_back(name);
        // The name was allocated for the caller; names already holds a copy, so it can be freed.
        CoTaskMemFree(name);
    }
    return names;
}

std::wstring expectedName(IUnknown* graph) {
    wchar_t name[64];
    // The name holds the low 32 bits of the graph's address and the process id, each as eight hex
    // digits, so both registrations of one graph share it.
    std::swprintf(name, 64, L"!FilterGraph %08x pid %08x", unsigned(uintptr_t(graph) & 0xFFFFFFFFu),
                  unsigned(GetCurrentProcessId()));
    return name;
}

CComPtr<IUnknown> newGraph() {
    CComPtr<IUnknown> g;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                     reinterpret_cast<void**>(&g));
    return g;
}

TEST(AddGraphToRot, TwoRegistrationsOfOneGraphUseOneItemName) {
    CComPtr<IUnknown> graph = newGraph();
    const ULONG before = refs(graph);
    DWORD first = 0, second = 0;
    EXPECT_EQ(Dsh::AddGraphToRot(graph, &first), S_OK);
    // The table answers MK_S_MONIKERALREADYREGISTERED; the caller sees success.
    EXPECT_EQ(Dsh::AddGraphToRot(graph, &second), S_OK);
    // The cookies must differ although the names are equal, since revoking works by cookie.
    EXPECT_NE(first, second);
    std::vector<std::wstring> names = entries();
    EXPECT_EQ(std::count(names.begin(), names.end(), expectedName(graph)), 2);
    EXPECT_EQ(refs(graph), before + 2); // each entry keeps the graph alive

    Dsh::RevokeGraphFromRot(first);
    Dsh::RevokeGraphFromRot(second);
    Dsh::RevokeGraphFromRot(second); // a value already revoked is passed over
    names = entries();
    EXPECT_EQ(std::count(names.begin(), names.end(), expectedName(graph)), 0);
    EXPECT_EQ(refs(graph), before);
}

TEST(AddGraphToRot, WithoutAnOutValueNothingIsRegistered) {
    CComPtr<IUnknown> graph = newGraph();
    const size_t before = entries().size();
    EXPECT_EQ(Dsh::AddGraphToRot(graph, nullptr), E_POINTER);
    DWORD cookie = 0;
    EXPECT_EQ(Dsh::AddGraphToRot(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(entries().size(), before);
}

// The hook is a plain function without a user value, so it leaves its findings in these globals.
std::vector<std::wstring> g_boxes;
std::vector<std::wstring> g_entriesWhileShown;
void recordBox(const WCHAR* text, const WCHAR* caption, UINT type) {
    g_boxes.push_back(std::wstring(caption) + L": " + text + (type == MB_OK ? L" [OK]" : L" [?]"));
    // The hook runs while the box would be open, which is the moment when the graph has to be
    // listed.
    g_entriesWhileShown = entries();
}

TEST(ShowGraphInRot, TheGraphIsInTheTableWhileTheBoxIsOpen) {
    g_boxes.clear();
    SetMessageBoxHook(&recordBox);
    CComPtr<IUnknown> graph = newGraph();
    const ULONG before = refs(graph);
    Dsh::ShowGraphInRot(graph);
    Dsh::ShowGraphInRot(nullptr); // nothing registered, no box
    // The hook is removed before the checks so that later message boxes do not reach it.
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(g_boxes, (std::vector<std::wstring>{L"DshHelper: Graph added to ROT [OK]"}));
    EXPECT_EQ(std::count(g_entriesWhileShown.begin(), g_entriesWhileShown.end(), expectedName(graph)), 1);
    std::vector<std::wstring> after = entries();
    EXPECT_EQ(std::count(after.begin(), after.end(), expectedName(graph)), 0);
    EXPECT_EQ(refs(graph), before);
}

} // namespace
