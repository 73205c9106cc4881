// A host that uses the export objects wrongly: no graph, no video pin, a second RenderPins, an
// object released unused, settings out of every range. Each gets a failure or a finished run,
// never a crash, a write past a buffer or a hang.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "orvantis/orvantis.h"
#include "support/capture_log.h"
#include "support/host_graph.h"
#include "support/host_runner.h"
#include "support/temp_folder.h"

namespace {

struct TypeCase {
    LONG type;
    const char* name;
    const char* extension;
};

// Used by both suites: alone in ExportMisuse, and combined with every bad value in
// ExportSettingsOutOfRange. WMV is absent because GoodSettings gives no profile, and it has a case
// of its own below.
const TypeCase kTypes[] = {
    {ORVANTIS_EXPORT_AVI, "Avi", "avi"}, {ORVANTIS_EXPORT_FLV, "Flv", "flv"},
    {ORVANTIS_EXPORT_SWF, "Swf", "swf"}, {ORVANTIS_EXPORT_MPEG, "Mpeg", "avi"},
    {ORVANTIS_EXPORT_DVD, "Dvd", "avi"}, {ORVANTIS_EXPORT_GIF, "Gif", "gif"},
};

// Settings that build every chain on the test host's 32 by 32 frames.
ExportSettings GoodSettings(LONG type, const std::string& out) {
    // The braces zero every field that is not set below, among them the TV system. The cases start
    // from this record and spoil one aspect, so a different outcome comes from that change.
    ExportSettings s{};
    s.m_nOutX = 32;
    s.m_nOutY = 32;
    s.m_nOutFps = 25;
    s.m_strOutFileName = CStringW::FromUtf8(out);
    s.m_dwOutDuration = 4000;
    s.m_nExportType = type;
    s.m_strVideoCodec = L"XviD MPEG-4 Codec";
    s.m_strAudioCodec = L"MPEG Layer-3";
    s.m_nKeyframe = 25;
    s.m_nVQ = 75;
    s.m_nAQ = 5;
    s.m_nACompression = 11;
    s.m_clrBackground = 0xFFFFFF;
    return s;
}

std::string TypeName(const testing::TestParamInfo<TypeCase>& info) {
    return info.param.name;
}

class ExportMisuse : public testing::TestWithParam<TypeCase> {};

// --- Missing graph or pins ------------------------------------------------------------------

TEST_P(ExportMisuse, MissingGraphOrVideoPinFailsAndTouchesNothing) {
    const TypeCase& t = GetParam();
    struct PinCase {
        const char* what;
        bool graph, video, audio;
    } cases[] = {
        {"no graph", false, true, false},        {"no graph, with sound", false, true, true},
        {"no video pin", true, false, false},    {"no video pin, with sound", true, false, true},
        {"nothing at all", false, false, false},
    };
    // Every row gets its own log, folder and host, so a filter or file left by one row cannot hide
    // in or spoil the next.
    for (const PinCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedCaptureLog capture;
        TempFolder dir;
        HostGraph host(true);
        const std::string out = dir.file(std::string("out.") + t.extension);
        ExportSettings s = GoodSettings(t.type, out);
        COrvant* e = QV_CreateExportObject(&s);
        ASSERT_NE(e, nullptr);
        // The result is kept and the object released before anything is checked, so the filter
        // list and the folder show what remains once the object is gone.
        const HRESULT hr =
            e->RenderPins(c.graph ? host.graph.p : nullptr, c.video ? host.videoPin.p : nullptr,
                          c.audio ? host.audioPin.p : nullptr);
        e->Release();
        EXPECT_EQ(hr, E_POINTER);
        // Only the host's own source may be in the graph: the refusal must come before filters are
        // added, or they must be taken out again.
        EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"});
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{}) << "no file is created";
    }
}

// --- The object's life ----------------------------------------------------------------------

TEST_P(ExportMisuse, AnObjectReleasedUnusedOrRenderedTwiceIsHarmless) {
    const TypeCase& t = GetParam();
    ScopedCaptureLog capture;
    TempFolder dir;
    ExportSettings s = GoodSettings(t.type, dir.file(std::string("out.") + t.extension));
    COrvant* unused = QV_CreateExportObject(&s);
    ASSERT_NE(unused, nullptr);
    // RenderPins was never called on this object, so Release has to cope with a chain that was
    // never built.
    unused->Release();

    HostGraph host(false);
    COrvant* e = QV_CreateExportObject(&s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->RenderPins(host.graph, host.videoPin, nullptr), S_OK);
    // The host's pin is taken: a second chain cannot join it.
    EXPECT_TRUE(FAILED(e->RenderPins(host.graph, host.videoPin, nullptr)));
    e->Release();
}

// --- Settings out of range ------------------------------------------------------------------

struct ValueCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in kValues capture nothing.
    void (*apply)(ExportSettings&);
};

// Besides values that are plainly wrong, the list holds ones that strain arithmetic: INT_MAX by
// INT_MAX overflows a 32-bit frame size, UINT_MAX reads as -1 when taken as signed, and INT_MIN
// has no positive counterpart in an int. 320 by 240 is a valid size and wrong only because the
// host's frames are 32 by 32.
const ValueCase kValues[] = {
    {"ZeroWidth", [](ExportSettings& s) { s.m_nOutX = 0; }},
    {"NegativeHeight", [](ExportSettings& s) { s.m_nOutY = -32; }},
    {"HugeSize", [](ExportSettings& s) { s.m_nOutX = s.m_nOutY = INT_MAX; }},
    {"SizeOtherThanTheFrames", [](ExportSettings& s) { s.m_nOutX = 320, s.m_nOutY = 240; }},
    {"ZeroRate", [](ExportSettings& s) { s.m_nOutFps = 0; }},
    {"NegativeRate", [](ExportSettings& s) { s.m_nOutFps = -25; }},
    {"HugeRate", [](ExportSettings& s) { s.m_nOutFps = INT_MAX; }},
    {"ZeroDuration", [](ExportSettings& s) { s.m_dwOutDuration = 0; }},
    {"HugeDuration", [](ExportSettings& s) { s.m_dwOutDuration = UINT_MAX; }},
    {"ZeroKeyframe", [](ExportSettings& s) { s.m_nKeyframe = 0; }},
    {"NegativeKeyframe", [](ExportSettings& s) { s.m_nKeyframe = INT_MIN; }},
    {"NegativeQuality", [](ExportSettings& s) { s.m_nVQ = INT_MIN; }},
    {"HugeQuality", [](ExportSettings& s) { s.m_nVQ = INT_MAX; }},
    {"AudioValuesOutOfRange", [](ExportSettings& s) { s.m_nAQ = -1, s.m_nACompression = INT_MAX; }},
    {"NegativeAudioValues", [](ExportSettings& s) { s.m_nAQ = INT_MAX, s.m_nACompression = INT_MIN; }},
    {"NoCodecNames", [](ExportSettings& s) { s.m_strVideoCodec = L"", s.m_strAudioCodec = L""; }},
};

struct TypeValue {
    TypeCase type;
    ValueCase value;
};

class ExportSettingsOutOfRange : public testing::TestWithParam<TypeValue> {};

// There is no expected result, since a chain may refuse a value or adjust it. The check is that
// the case reaches its end.
TEST_P(ExportSettingsOutOfRange, FailOrFinishButNeverCrash) {
    const TypeValue& c = GetParam();
    ScopedCaptureLog capture;
    TempFolder dir;
    HostGraph host(true);
    ExportSettings s = GoodSettings(c.type.type, dir.file(std::string("out.") + c.type.extension));
    c.value.apply(s);
    const HRESULT hr = host.Export(s);
    // A graph is run only when the chain was built. Bad values that pass the setup, such as a zero
    // rate, would first take effect while frames flow.
    if (SUCCEEDED(hr)) host.Run();
}

// Pairs every type with every value: 6 types by 16 values make 96 cases, and a new row in either
// table extends them by itself.
std::vector<TypeValue> TypeValues() {
    std::vector<TypeValue> all;
    for (const TypeCase& t : kTypes)
        for (const ValueCase& v : kValues)
            all.push_back({t, v});
    return all;
}

// --- Output names ---------------------------------------------------------------------------

TEST_P(ExportMisuse, OutputNamesThatNameNoFileFail) {
    const TypeCase& t = GetParam();
    ScopedCaptureLog capture;
    TempFolder dir;
    // On Linux a path is limited to 4096 bytes and a folder entry usually to 255, so 5000 and 300
    // characters exceed one limit each. The second name is short enough as a path and fails only
    // as an entry.
    struct NameCase {
        const char* what;
        std::string name;
        bool emptyName;
    } cases[] = {
        {"empty", "", true},
        {"longer than a path can be", dir.path() + "/" + std::string(5000, 'n') + "." + t.extension, false},
        {"a name longer than a folder entry", dir.path() + "/" + std::string(300, 'n'), false},
        {"in a missing folder", dir.path() + "/missing/out." + t.extension, false},
        {"a folder", dir.path(), false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        HostGraph host(true);
        ExportSettings s = GoodSettings(t.type, c.name);
        HRESULT hr = host.Export(s);
        if (c.emptyName) {
            // An empty name has its own result, -2, which is also a failed HRESULT. The other
            // names may fail either here or during the run.
            EXPECT_EQ(hr, -2);
            continue;
        }
        // A chain may open its file only when the graph starts, so a successful Export is accepted
        // as long as the run does not report completion.
        if (SUCCEEDED(hr)) {
            EXPECT_NE(host.Run(), EC_COMPLETE) << "nothing can be written there";
        }
        // Also shows that the missing folder was not created on the way and that no shortened name
        // was written.
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Library, ExportMisuse, testing::ValuesIn(kTypes), TypeName);
INSTANTIATE_TEST_SUITE_P(Library, ExportSettingsOutOfRange, testing::ValuesIn(TypeValues()),
                         [](const testing::TestParamInfo<TypeValue>& info) {
                             // Joins both names, as in Avi_ZeroWidth, which keeps the 96 names
                             // distinct and tells from a failure alone which pair it was.
                             return std::string(info.param.type.name) + "_" + info.param.value.name;
                         });

} // namespace

namespace {

// Export types far outside 1 to 7 make no object, as 0 and 8 do.
TEST(ExportMisuseFactory, TypesAtTheEndsOfTheIntegerRangeMakeNoObject) {
    // The casts give the list a single element type, which the loop needs. The neighbours of the
    // extremes are included for a check that subtracts first: INT_MIN + 1 less 1 is INT_MIN, still
    // outside the range.
    for (LONG type :
         {LONG(INT_MIN), LONG(INT_MIN + 1), LONG(-7), LONG(9), LONG(INT_MAX - 1), LONG(INT_MAX)}) {
        ScopedCaptureLog capture;
        ExportSettings s = GoodSettings(type, "/tmp/out.flv");
        EXPECT_EQ(QV_CreateExportObject(&s), nullptr) << type;
    }
}

} // namespace

namespace {

// The WMV object, whose chain needs a profile file, refuses a missing graph or video pin too.
TEST(ExportMisuseWmv, MissingGraphOrVideoPinFailsAndTouchesNothing) {
    ScopedCaptureLog capture;
    TempFolder dir;
    HostGraph host(true);
    ExportSettings s = GoodSettings(ORVANTIS_EXPORT_WMV, dir.file("out.wmv"));
    COrvant* e = QV_CreateExportObject(&s);
    // Type 4 makes an object even without a profile, so the profile is not needed until the chain
    // is built.
    ASSERT_NE(e, nullptr);
    // All three calls go to the same object, so a refusal must leave it fit for another call. No
    // profile is set, so E_POINTER also shows that the pointers are checked before the profile
    // matters.
    EXPECT_EQ(e->RenderPins(nullptr, host.videoPin, host.audioPin), E_POINTER);
    EXPECT_EQ(e->RenderPins(host.graph, nullptr, host.audioPin), E_POINTER);
    EXPECT_EQ(e->RenderPins(nullptr, nullptr, nullptr), E_POINTER);
    e->Release();
    EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"});
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{});
}

} // namespace
