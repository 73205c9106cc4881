// The frame that every export object's RenderPins follows: entry checks, one guarded block of
// steps, and the failure logged once and returned.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Orvantis/ExportObject.h"
#include "support/capture_log.h"

// ORV_STEP reports its failures under this file name, which the test below expects in the logged
// entry.
#define ORV_LOG_SOURCE ".\\Orvantis.cpp"

namespace {
// An export whose steps return the given results, recording which ran.
class StepExport : public COrvantExport {
  public:
    StepExport(ExportSettings* pspd, std::vector<HRESULT> results)
        : COrvantExport(pspd), m_results(results) {}
    HRESULT RenderPins(IGraphBuilder*, IPin*, IPin*) override {
        return RenderFrame([&] {
            for (size_t i = 0; i < m_results.size(); ++i) {
                // Noted before the result is judged, so a failing step counts as run: with
                // success, success, failure, success, ran ends up holding three numbers and the
                // fourth step is never reached.
                ran.push_back(int(i));
                ORV_STEP(m_results[i], "In COrvant_Test::RenderPins: Step( i )");
            }
        });
    }
    std::vector<int> ran;

  private:
    std::vector<HRESULT> m_results;
};
} // namespace

// No settings gives -1 and an empty file name gives -2, both without a log entry. The graph and
// the pins are null here, so the checks have to finish before anything uses them.
TEST(RenderFrame, EntryChecksComeFirstAndTouchNothing) {
    ScopedCaptureLog capture;
    StepExport noSettings(nullptr, {S_OK});
    EXPECT_EQ(noSettings.RenderPins(nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(noSettings.ran.empty());

    ExportSettings s{};
    StepExport noFile(&s, {S_OK});
    EXPECT_EQ(noFile.RenderPins(nullptr, nullptr, nullptr), -2);
    EXPECT_TRUE(noFile.ran.empty());
    EXPECT_TRUE(capture.log.entries().empty());
}

TEST(RenderFrame, StepsStopAtTheFirstFailureWhichIsLoggedAndReturned) {
    struct Case {
        std::vector<HRESULT> results;
        HRESULT expected;
        // Includes the failing step itself.
        size_t stepsRun;
    } cases[] = {
        {{S_OK, S_OK, S_OK}, S_OK, 3},
        {{S_OK, S_FALSE, VFW_S_DUPLICATE_NAME, S_OK}, S_OK, 4}, // success codes go on
        {{S_OK, S_OK, VFW_E_CANNOT_CONNECT, S_OK}, VFW_E_CANNOT_CONNECT, 3},
        {{E_OUTOFMEMORY, S_OK}, E_OUTOFMEMORY, 1},
    };
    for (const Case& c : cases) {
        ScopedCaptureLog capture;
        ExportSettings s{};
        // A name is needed to get past the entry check, which would otherwise return -2 before any
        // step; the file is not created.
        s.m_strOutFileName = L"/tmp/out.flv";
        StepExport e(&s, c.results);
        EXPECT_EQ(e.RenderPins(nullptr, nullptr, nullptr), c.expected);
        EXPECT_EQ(e.ran.size(), c.stepsRun);
        auto entries = capture.log.entries();
        if (SUCCEEDED(c.expected)) {
            EXPECT_TRUE(entries.empty());
        } else {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].level, 2);
            EXPECT_EQ(entries[0].file, ".\\Orvantis.cpp");
            // Compared only up to "0x", since the code's digits and the system's message differ
            // from case to case.
            EXPECT_EQ(entries[0].text.rfind(L"In COrvant_Test::RenderPins: Step( i )\r\nHRESULT: 0x", 0), 0u);
        }
    }
}

// The object keeps the pointer it was given and looks at the record anew in each RenderPins, so
// the record must outlive the object's use of it.
TEST(RenderFrame, SettingsAreReadWhenRenderPinsRuns) {
    ExportSettings s{};
    StepExport e(&s, {S_OK});
    EXPECT_EQ(e.RenderPins(nullptr, nullptr, nullptr), -2);
    s.m_strOutFileName = L"/tmp/later.flv"; // filled after the object was made
    EXPECT_EQ(e.RenderPins(nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(e.GetSettings(), &s);
    // Taking the settings away is accepted with 0; only the next RenderPins refuses, with -1.
    EXPECT_EQ(e.SetSettings(nullptr), 0);
    EXPECT_EQ(e.RenderPins(nullptr, nullptr, nullptr), -1);
}
