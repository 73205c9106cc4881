// The factory's answer for every export type, in range and out of it, the log attachment's
// pass-through, and the settings record's layout as a host compiled against the header sees it.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Orvantis/COrvant_AVI.h"
#include "Orvantis/COrvant_FLV.h"
#include "Orvantis/COrvant_GIF.h"
#include "Orvantis/COrvant_SWF.h"
#include "Orvantis/COrvant_WMV.h"
#include "support/capture_log.h"

namespace {

// Returns the texts alone; the level, file and line of the entries are checked only in
// FactoryOutOfRange.
std::vector<std::wstring> Texts(const CaptureLog& log) {
    std::vector<std::wstring> out;
    for (const LogEntry& e : log.entries())
        out.push_back(e.text);
    return out;
}

// True also for a class derived from T, which is why a match alone does not prove the exact type
// and the factory case counts the matches.
template <class T> bool Is(COrvant* e) {
    return dynamic_cast<T*>(e) != nullptr;
}

struct TypeCase {
    const char* name;
    LONG type;
    std::function<bool(COrvant*)> isClass;
};

// The type numbers are written out instead of using the header's constants, so the cases hold the
// factory to the values 1 to 7 themselves.
const TypeCase kTypes[] = {
    {"Avi", 1, Is<COrvant_AVI>}, {"Flv", 2, Is<COrvant_FLV>}, {"Swf", 3, Is<COrvant_SWF>},
    {"Wmv", 4, Is<COrvant_WMV>}, {"Mpg", 5, Is<COrvant_MPG>}, {"Dvd", 6, Is<COrvant_DVD>},
    {"Gif", 7, Is<COrvant_GIF>},
};

class FactoryTypes : public testing::TestWithParam<TypeCase> {};

TEST_P(FactoryTypes, MakeTheirClassOverTheHostsRecordWithOnlyTheBeginTrace) {
    ScopedCaptureLog capture;
    ExportSettings s{};
    s.m_nExportType = GetParam().type;
    COrvant* e = QV_CreateExportObject(&s);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(GetParam().isClass(e));
    // Exactly one of the seven classes.
    int matches = 0;
    // Tries the object against all seven classes. If one class derived from another, its object
    // would match twice and the count would be 2, so 1 also shows that the classes are siblings.
    for (const TypeCase& other : kTypes)
        matches += other.isClass(e) ? 1 : 0;
    EXPECT_EQ(matches, 1);
    // The same address means the object refers to the host's record and holds no copy, so the
    // record has to outlive the object. Here s is still alive at Release.
    EXPECT_EQ(dynamic_cast<COrvantExport*>(e)->GetSettings(), &s);
    e->Release();
    EXPECT_EQ(Texts(capture.log), std::vector<std::wstring>{L"QV_CreateExportObject Beg"});
}

INSTANTIATE_TEST_SUITE_P(Types, FactoryTypes, testing::ValuesIn(kTypes),
                         [](const testing::TestParamInfo<TypeCase>& info) {
                             // The name becomes part of the test's name, where googletest accepts
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

struct OutOfRange {
    const char* name;
    LONG type;
};

class FactoryOutOfRange : public testing::TestWithParam<OutOfRange> {};

TEST_P(FactoryOutOfRange, MakesNothingAndWritesBeginAndEnd) {
    ScopedCaptureLog capture;
    ExportSettings s{};
    s.m_nExportType = GetParam().type;
    s.m_strOutFileName = L"/tmp/never-written";
    EXPECT_EQ(QV_CreateExportObject(&s), nullptr);
    EXPECT_EQ(Texts(capture.log),
              (std::vector<std::wstring>{L"QV_CreateExportObject Beg", L"QV_CreateExportObject End"}));
    for (const LogEntry& e : capture.log.entries()) {
        EXPECT_EQ(e.level, 0);
        EXPECT_EQ(e.file, ".\\Orvantis.cpp");
        EXPECT_GT(e.line, 0);
    }
}

// Zero and Eight sit directly outside the range 1 to 7 and catch a bound that is off by one. The
// two extremes catch a type used in arithmetic or as an index before it is checked.
INSTANTIATE_TEST_SUITE_P(Types, FactoryOutOfRange,
                         testing::Values(OutOfRange{"Smallest", INT_MIN}, OutOfRange{"MinusOne", -1},
                                         OutOfRange{"Zero", 0}, OutOfRange{"Eight", 8}, OutOfRange{"Nine", 9},
                                         OutOfRange{"Largest", INT_MAX}),
                         [](const testing::TestParamInfo<OutOfRange>& info) {
                             return std::string(info.param.name);
                         });

// A log that answers the attachment with a value of its own and remembers what it was given.
class AnsweringLog : public CaptureLog {
  public:
    LONG AttachExternalLog(void* p) override {
        given = p;
        // Neither S_OK nor E_FAIL, so the caller can see that the answer was passed through and
        // not replaced by a usual one.
        return 0x12345;
    }
    void* given = nullptr;
};

TEST(ExportFactory, AttachHandsTheHostsPointerToTheLogAndItsAnswerBack) {
    AnsweringLog log;
    ILog* saved = g_pLog;
    g_pLog = &log;
    // Only the address matters: the log stores the pointer and does not look behind it, so an int
    // can stand for the host's log.
    int hostLog = 0;
    const LONG answer = QV_AttachExternalLog(&hostLog);
    // Has to come before the end of the case, because log is a local object and g_pLog would
    // otherwise point to a destroyed one.
    g_pLog = saved;
    EXPECT_EQ(answer, 0x12345);
    EXPECT_EQ(log.given, &hostLog);
    // The attachment writes no trace of its own, unlike the factory.
    EXPECT_TRUE(log.entries().empty());
}

// The record's words in the order of the Windows layout, each four bytes on a 32-bit build; the
// three string objects are pointer wide, so on a 64-bit build they and what follows them move.
TEST(ExportSettingsLayout, FieldsInTheirOrderAndWidths) {
    static_assert(sizeof(CStringW) == sizeof(void*), "a string object is one pointer wide");
    static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(COLORREF) == 4);
    static_assert(sizeof(bool) == 1);
    // The entries must stay in declaration order and in step with widths, since each offset is
    // computed from the entry before it. The assertion on the sizes catches a missing entry but
    // not two swapped ones.
    const size_t offsets[] = {
        offsetof(ExportSettings, m_dwHost0),       offsetof(ExportSettings, m_nOutX),
        offsetof(ExportSettings, m_dwHost8),       offsetof(ExportSettings, m_nOutY),
        offsetof(ExportSettings, m_dwHost16),      offsetof(ExportSettings, m_nOutFps),
        offsetof(ExportSettings, m_dwHost24),      offsetof(ExportSettings, m_strOutFileName),
        offsetof(ExportSettings, m_dwHost32),      offsetof(ExportSettings, m_dwOutDuration),
        offsetof(ExportSettings, m_nExportType),   offsetof(ExportSettings, m_strVideoCodec),
        offsetof(ExportSettings, m_strAudioCodec), offsetof(ExportSettings, m_dwHost52),
        offsetof(ExportSettings, m_dwHost56),      offsetof(ExportSettings, m_dwHost60),
        offsetof(ExportSettings, m_dwHost64),      offsetof(ExportSettings, m_nKeyframe),
        offsetof(ExportSettings, m_nVQ),           offsetof(ExportSettings, m_nAQ),
        offsetof(ExportSettings, m_nACompression), offsetof(ExportSettings, m_clrBackground),
        offsetof(ExportSettings, m_bCompress),     offsetof(ExportSettings, m_abHost89),
        offsetof(ExportSettings, m_strWMVProfile), offsetof(ExportSettings, m_nTVSystem),
        offsetof(ExportSettings, m_nVideoBitrate), offsetof(ExportSettings, m_nAudioBitrate),
    };
    // Each word starts where the one before it ends, up to the alignment of a string object.
    const size_t widths[] = {
        4, 4, 4, 4, 4, 4, 4, sizeof(void*), 4, 4, 4, sizeof(void*), sizeof(void*), 4, 4, 4, 4,
        4, 4, 4, 4, 4, 1, 3, sizeof(void*), 4, 4, 4};
    static_assert(std::size(offsets) == std::size(widths));
    EXPECT_EQ(offsets[0], 0u);
    for (size_t i = 1; i < std::size(offsets); ++i) {
        const size_t end = offsets[i - 1] + widths[i - 1];
        // Entry 23 is m_abHost89, three single bytes that need no alignment. With 4 it would be
        // expected at 92 instead of 89 on a 32-bit build.
        const size_t align = widths[i] == sizeof(void*)  ? alignof(CStringW)
                             : widths[i] == 1 || i == 23 ? 1
                                                         : 4;
        // Rounds the end up to the next multiple of align. On a 64-bit build the first seven words
        // end at 28, and (28 + 7) / 8 * 8 puts m_strOutFileName at 32; on a 32-bit build it stays
        // at 28.
        EXPECT_EQ(offsets[i], (end + align - 1) / align * align) << "word " << i;
    }
    // Fixed numbers anchor the end of the record, because the loop only relates each field to its
    // neighbour.
    if (sizeof(void*) == 4) {
        EXPECT_EQ(offsetof(ExportSettings, m_nAudioBitrate), 104u);
        EXPECT_EQ(sizeof(ExportSettings), 108u);
    } else {
        EXPECT_EQ(offsetof(ExportSettings, m_nAudioBitrate), 128u);
    }
}

} // namespace
