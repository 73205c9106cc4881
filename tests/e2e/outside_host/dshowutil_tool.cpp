// A program built outside the source tree against the installed package only, written as a
// Windows host of the DirectShow utility library would write it: one include for the library,
// the Dsh:: names, the Win32 values a host passes (SW_HIDE, MB_ICONINFORMATION, WAIT_OBJECT_0),
// a CALLBACK for the process output. It calls one function or more of every group the library
// exports and stops with a message at the first answer that is not the expected one.
#include <dshow.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "GenericDShow/CommonUtils/dshowutil.h"

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "dshowutil tool: %s\n", what);
    return 1;
}

// The host's own log object, handed to the library's log functions.
struct HostLog : ILog {
    std::vector<std::wstring> entries;
    void Release() override {}
    LONG AttachExternalLog(void*) override { return 0; }
    void Write(int, const char*, const char*, int) override {}
    void WriteW(int level, const wchar_t* text, const char*, int) override {
        if (level == 2) entries.push_back(text);
    }
};

std::string g_output;
int CALLBACK OnOutput(const char* text, DWORD_PTR user) {
    if (user == 42) g_output += text;
    return 0;
}

std::atomic<int> g_boxes{0};
void OnBox(const WCHAR*, const WCHAR* caption, UINT type) {
    if (std::wstring(caption) == L"DshHelper" && type == (MB_ICONWARNING | MB_SETFOREGROUND)) ++g_boxes;
}

DWORD WINAPI SignalLater(LPVOID event) {
    Sleep(20);
    SetEvent(static_cast<HANDLE>(event));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: dshowutil_tool FOLDER");
    const std::string folder = argv[1];

    // The graph-building exception and its log entry.
    HostLog log;
    try {
        Dsh::ThrowIfFailed(E_UNEXPECTED, "tool.cpp", 7, "Could not create video compressor!");
        return fail("ThrowIfFailed");
    } catch (const Dsh::Exception::Generic& e) {
        Dsh::LogDshException(&log, e);
        LogDshException(&log, e);
    }
    if (log.entries.size() != 2 ||
        log.entries[0] != L"Could not create video compressor!\r\nHRESULT: 0x8000FFFF: 'E_UNEXPECTED'")
        return fail("LogDshException");

    // Filter lookup by friendly name and pin lists.
    CComPtr<IBaseFilter> renderer;
    if (!Dsh::FindFilterByFriendlyName(CLSID_LegacyAmFilterCategory, L"null renderer", &renderer, false) ||
        !renderer)
        return fail("FindFilterByFriendlyName");
    Dsh::PinList inputs;
    if (Dsh::GetFilterPins(renderer, PINDIR_INPUT, inputs) != S_OK || inputs.size() != 1)
        return fail("GetFilterPins");

    // System utilities.
    GUID guid;
    CStringW guidText, sameText;
    Dsh::CreateGuid(&guid, &guidText);
    Dsh::GuidToString(&guid, sameText);
    if (guidText.GetLength() != 36 || guidText != sameText) return fail("CreateGuid and GuidToString");
    if (!Dsh::FileExists(Dsh::GetAppFolder(), nullptr)) return fail("GetAppFolder and FileExists");

    // Error reports: one warning box on a thread of its own.
    SetMessageBoxHook(OnBox);
    Dsh::ExceptionArray errors{Dsh::Exception::Generic(E_FAIL, nullptr, 1, "first"),
                               Dsh::Exception::Generic(E_POINTER, "b.cpp", 2, "second")};
    Dsh::ShowNonCriticalErrors(errors);
    for (int i = 0; i < 500 && g_boxes == 0; ++i)
        Sleep(10);
    SetMessageBoxHook(nullptr);
    if (g_boxes != 1) return fail("ShowNonCriticalErrors");
    Dsh::LogDshExceptions(&log, errors);
    if (log.entries.size() != 4) return fail("LogDshExceptions");

    // The process runner and the message-pumping wait.
    DWORD code = 1234;
    if (!Dsh::RunProcessWithPipe(L"sh", L"-c \"printf hello; exit 3\"", nullptr, &code, OnOutput, 42,
                                 SW_HIDE) ||
        code != 3 || g_output != "hello")
        return fail("RunProcessWithPipe");
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, SignalLater, event, 0, nullptr);
    if (Dsh::WaitWithMessageLoop(event, TRUE) != WAIT_OBJECT_0) return fail("WaitWithMessageLoop");
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(event);

    // The text log, the unique temporary name and the path functions.
    const std::string logPath = folder + "/tool.log";
    if (!Dsh::WriteTextLog(logPath.c_str(), FALSE, L"%d%% of %ls", 50, L"clip")) return fail("WriteTextLog");
    std::FILE* f = std::fopen(logPath.c_str(), "rb");
    if (!f) return fail("the text log");
    char text[256] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    if (std::string(text, n) != "\r\nLOG_BEGIN: ---------------------------------------\r\n50% of clip\r\n")
        return fail("the text log's lines");
    if (Dsh::GetUniqueTempPath().GetLength() <= 36) return fail("GetUniqueTempPath");
    if (Dsh::GetPathFolder(L"D:\\work\\clip.avi") != L"D:\\work" ||
        Dsh::RemovePathLastPart(L"clip.avi") != L"clip.avi")
        return fail("the path functions");

    // Pins by index, filter information, seeking text.
    if (Dsh::GetNthInputPin(renderer, 0) != inputs[0] || Dsh::GetNthOutputPin(renderer, 0) != nullptr)
        return fail("GetNthInputPin and GetNthOutputPin");
    if (Dsh::HasPropertyPages(nullptr)) return fail("HasPropertyPages");
    AM_MEDIA_TYPE mt = {};
    mt.cbFormat = 16;
    mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(16));
    Dsh::ReleaseMediaType(mt);
    if (mt.cbFormat != 0 || mt.pbFormat != nullptr) return fail("ReleaseMediaType");
    WCHAR duration[Dsh::kDurationTextChars];
    if (Dsh::FormatDurationText(nullptr, duration) != E_NOINTERFACE) return fail("FormatDurationText");

    // The running object table and the string utilities.
    DWORD cookie = 0;
    if (Dsh::AddGraphToRot(nullptr, &cookie) != E_POINTER) return fail("AddGraphToRot");
    if (Dsh::FormatString(L"%ls-%d", L"clip", 7) != L"clip-7" || Dsh::HashString(L"a") != 360u ||
        Dsh::LoadResString(1) != L"")
        return fail("the string utilities");

    std::puts("dshowutil tool: ok");
    return 0;
}
