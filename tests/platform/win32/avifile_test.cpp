// The AVI file functions over libavformat: what they answer for AVI files ffmpeg wrote and for
// files that are none.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "mfc/cstring.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "win32/avifile.h"

// Has ffmpeg write a short AVI with one video and one sound stream, copies those streams into a
// Matroska file, adds plain text under an .avi name, and reads all three through the AVI file
// calls. The first half opens the file and takes streams from it; the second opens a stream
// straight from a path and expects a different error for a wrong format, a missing file and a
// write mode. The calls run between AVIFileInit and AVIFileExit.
TEST(AviFile, StreamsByTypeAndIndexAndTheErrorsOfOtherFiles) {
    TempFolder dir;
    const std::string avi = dir.file("two.avi"), mkv = dir.file("two.mkv"), text = dir.file("text.avi");
    ASSERT_EQ(
        RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x32:rate=5:duration=1",
                    "-f", "lavfi", "-i", "sine=duration=1", "-c:v", "mpeg4", "-c:a", "pcm_s16le", avi})
            .exitStatus,
        0);
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-i", avi, "-c", "copy", mkv}).exitStatus, 0);
    std::ofstream(text) << "not a movie";

    AVIFileInit();
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenW(&file, CStringW::FromUtf8(avi), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM video = nullptr, audio = nullptr, none = nullptr;
    EXPECT_EQ(AVIFileGetStream(file, &video, streamtypeVIDEO, 0), AVIERR_OK);
    EXPECT_EQ(AVIFileGetStream(file, &audio, streamtypeAUDIO, 0), AVIERR_OK);
    // The index counts within the asked type: the AVI holds two streams but one of sound, so sound
    // 0 exists and sound 1 is past the end.
    EXPECT_EQ(AVIFileGetStream(file, &none, streamtypeAUDIO, 1), AVIERR_NODATA);
    EXPECT_EQ(none, nullptr);
    AVIFileRelease(file); // the streams keep the file
    // A count of 0 means the test held the last reference to the stream.
    EXPECT_EQ(AVIStreamRelease(video), 0u);
    EXPECT_EQ(AVIStreamRelease(audio), 0u);

    // Starts as a bogus non-null value, so the null check after the failed open proves that the
    // call itself cleared it.
    PAVISTREAM s = reinterpret_cast<PAVISTREAM>(1);
    // The streams are the ones copied from the AVI, so the container alone causes the refusal.
    EXPECT_EQ(AVIStreamOpenFromFileW(&s, CStringW::FromUtf8(mkv), streamtypeAUDIO, 0, OF_READ, nullptr),
              AVIERR_BADFORMAT);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(AVIStreamOpenFromFileW(&s, CStringW::FromUtf8(text), streamtypeAUDIO, 0, OF_READ, nullptr),
              AVIERR_BADFORMAT);
    EXPECT_EQ(AVIStreamOpenFromFileW(&s, CStringW::FromUtf8(dir.file("missing.avi")), streamtypeAUDIO, 0,
                                     OF_READ, nullptr),
              AVIERR_FILEOPEN);
    // The same AVI gave its streams with OF_READ above, so the mode is what is refused here.
    EXPECT_EQ(AVIStreamOpenFromFileW(&s, CStringW::FromUtf8(avi), streamtypeAUDIO, 0, OF_WRITE, nullptr),
              AVIERR_UNSUPPORTED);
    AVIFileExit();
}
