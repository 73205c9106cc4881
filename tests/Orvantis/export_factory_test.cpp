/*
 * Checks what the export factory returns and which traces it leaves in the log. Each case captures
 * the log, calls QV_CreateExportObject and compares the full list of texts, so an extra entry
 * fails as surely as a missing one. The end trace appears only when a record was given but its
 * type is unknown. The last case takes the global log away and expects the attachment to fail.
 */
#include <gtest/gtest.h>

#include "orvantis/orvantis.h"
#include "support/capture_log.h"

namespace {
std::vector<std::wstring> texts(const CaptureLog& log) {
    std::vector<std::wstring> out;
    for (const LogEntry& e : log.entries()) {
        // EXPECT is used because the ASSERT macros return without a value, which a function with a
        // result does not allow.
        EXPECT_EQ(e.level, 0);
        EXPECT_EQ(e.file, ".\\Orvantis.cpp");
        EXPECT_GT(e.line, 0);
        out.push_back(e.text);
    }
    return out;
}
} // namespace

TEST(ExportFactory, NullRecordWritesOnlyTheBeginTrace) {
    ScopedCaptureLog capture;
    EXPECT_EQ(QV_CreateExportObject(nullptr), nullptr);
    EXPECT_EQ(texts(capture.log), std::vector<std::wstring>{L"QV_CreateExportObject Beg"});
}

TEST(ExportFactory, UnknownTypesWriteBeginAndEnd) {
    for (LONG type : {0, 8, -1, 1000}) {
        ScopedCaptureLog capture;
        ExportSettings s{};
        s.m_nExportType = type;
        EXPECT_EQ(QV_CreateExportObject(&s), nullptr) << type;
        EXPECT_EQ(texts(capture.log),
                  (std::vector<std::wstring>{L"QV_CreateExportObject Beg", L"QV_CreateExportObject End"}));
    }
}

TEST(ExportFactory, BuiltTypesMakeAnObjectWithOnlyTheBeginTrace) {
    for (LONG type : {ORVANTIS_EXPORT_AVI, ORVANTIS_EXPORT_FLV, ORVANTIS_EXPORT_SWF, ORVANTIS_EXPORT_MPEG,
                      ORVANTIS_EXPORT_DVD, ORVANTIS_EXPORT_GIF}) {
        ScopedCaptureLog capture;
        ExportSettings s{};
        s.m_nExportType = type;
        COrvant* e = QV_CreateExportObject(&s);
        ASSERT_NE(e, nullptr) << type;
        e->Release();
        EXPECT_EQ(texts(capture.log), std::vector<std::wstring>{L"QV_CreateExportObject Beg"});
    }
}

TEST(ExportFactory, AttachWithoutLogFails) {
    ILog* saved = g_pLog;
    // g_pLog is shared by the whole test program, so it must be put back. EXPECT does not leave
    // the function, so the restore is reached even after a failure.
    g_pLog = nullptr;
    EXPECT_EQ(QV_AttachExternalLog(nullptr), E_FAIL);
    g_pLog = saved;
}
