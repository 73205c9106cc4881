// File utilities: the unique temporary name, whether a file is an AVI file with sound (judged on
// the library's own AVI export and on files ffmpeg made), and the deletion of a folder tree that
// holds symbolic links.
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "GenericDShow/CommonUtils/FileUtils.h"
#include "orvantis/orvantis.h"
#include "support/host_graph.h"
#include "support/run_program.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

CStringW W(const std::string& s) {
    return CStringW::FromUtf8(s);
}

// The stream is a temporary that is closed at the end of the statement, so the content is in the
// file when the function returns.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path) << content;
}

// An AVI of the library's own AVI export, with or without sound.
void ExportAvi(const std::string& file, bool withAudio) {
    HostGraph host(withAudio);
    ExportSettings s{};
    s.m_nExportType = ORVANTIS_EXPORT_AVI;
    s.m_strOutFileName = W(file);
    s.m_strVideoCodec = L"XviD MPEG-4 Codec";
    s.m_strAudioCodec = L"MPEG Layer-3";
    // An ASSERT leaves this helper only. If the export fails, the calling test goes on and its own
    // checks fail later.
    ASSERT_EQ(host.Export(s), S_OK);
    ASSERT_EQ(host.Run(), EC_COMPLETE);
}

} // namespace

TEST(GetUniqueTempPath, TheTemporaryFolderAndANewGuid) {
    ScopedTmpDir tmp;
    const std::wstring folder = W(tmp.path() + "/").str();
    const std::wstring a = Dsh::GetUniqueTempPath().str(), b = Dsh::GetUniqueTempPath().str();
    // A GUID in text form has 32 hex digits and 4 hyphens, grouped 8-4-4-4-12, with no braces.
    // That puts the hyphens at 8, 13, 18 and 23.
    ASSERT_EQ(a.size(), folder.size() + 36);
    EXPECT_EQ(a.substr(0, folder.size()), folder);
    const std::wstring guid = a.substr(folder.size());
    for (size_t i = 0; i < guid.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(guid[i], L'-');
        else
            EXPECT_TRUE(std::iswxdigit(wint_t(guid[i])));
    }
    EXPECT_NE(a, b);
    EXPECT_TRUE(tmp.Names().empty()); // a name only: nothing is created
}

TEST(GetUniqueTempPath, ATemporaryFolderTooLongForItsBufferGivesNothing) {
    ScopedTmpDir tmp;
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string old = getenv("TMPDIR");
    // 301 characters, too many for the folder's buffer. The answer has to be an empty name, not
    // one cut short that points elsewhere.
    setenv("TMPDIR", ("/" + std::string(300, 't')).c_str(), 1);
    EXPECT_TRUE(Dsh::GetUniqueTempPath().IsEmpty());
    // Put back before the guard above goes, as later tests take their folder from the same
    // variable.
    setenv("TMPDIR", old.c_str(), 1);
}

TEST(HasAudioStream, TheLibrarysOwnAviWithAndWithoutSoundAndFilesThatAreNoAvi) {
    TempFolder dir;
    const std::string withSound = dir.file("sound.avi"), silent = dir.file("silent.avi");
    ExportAvi(withSound, true);
    ExportAvi(silent, false);
    const std::string wav = dir.file("sound.wav"), remuxed = dir.file("ffmpeg.avi"),
                      text = dir.file("notes.avi");
    // Leaves out the video, so the result has the RIFF form and the sound of an AVI file but is
    // none.
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-i", withSound, "-vn", wav}).exitStatus, 0);
    // Copies the streams without encoding them again, so the container's writer is what differs
    // from the library's own export.
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-i", withSound, "-c", "copy", remuxed}).exitStatus, 0);
    // Starts with the letters RIFF, so a check of the first four bytes alone would not turn it
    // away.
    WriteFile(text, "RIFF but not really an AVI file");
    struct Case {
        std::string file;
        bool audio;
    } cases[] = {
        {withSound, true},
        {silent, false},
        {remuxed, true}, // an AVI that ffmpeg wrote
        {wav, false},    // RIFF, with sound, but no AVI file
        {text, false},
        {dir.file("missing.avi"), false},
        {dir.path(), false},       // a folder
        {"file:" + silent, false}, // a protocol prefix is part of the name, not a protocol
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dsh::HasAudioStream(W(c.file)), c.audio) << c.file;
}

TEST(DeleteFolderTree, NestedFoldersGoButNothingALinkPointsTo) {
    TempFolder dir;
    const fs::path root = fs::path(dir.path()) / "tree", outside = fs::path(dir.path()) / "outside";
    fs::create_directories(root / "a" / "b" / "c");
    fs::create_directories(outside / "kept");
    WriteFile((root / "top.txt").string(), "1");
    WriteFile((root / ".hidden").string(), "2");
    WriteFile((root / "a" / "b" / "c" / "deep.bin").string(), "3");
    // The percent signs are part of the name and have to be taken literally on the way to the
    // deletion.
    WriteFile((root / "a" / "100% of %s").string(), "4");
    WriteFile((outside / "kept" / "precious.txt").string(), "5");
    WriteFile((outside / "file.txt").string(), "6");
    fs::create_directory_symlink(outside, root / "a" / "to-outside");
    fs::create_symlink(outside / "file.txt", root / "to-file");
    // Its target does not exist, so a deletion that first asks whether the target is there would
    // skip the link and then fail to remove the folder.
    fs::create_symlink(root / "no-such-thing", root / "dangling");
    // Points back into the tree. It has to go as a link, whether the folder it names has been
    // deleted by then or not.
    fs::create_directory_symlink(root / "a" / "b", root / "to-inside");

    Dsh::DeleteFolderTree(W(root.string()));
    // symlink_status looks at the path itself, where a plain exists would follow a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(ReadWholeFile((outside / "kept" / "precious.txt").string()), "5");
    EXPECT_EQ(ReadWholeFile((outside / "file.txt").string()), "6");
}

TEST(DeleteFolderTree, AFolderThatIsALinkLosesOnlyTheLink) {
    TempFolder dir;
    const fs::path target = fs::path(dir.path()) / "target", link = fs::path(dir.path()) / "link";
    fs::create_directory(target);
    WriteFile((target / "kept.txt").string(), "k");
    fs::create_directory_symlink(target, link);
    Dsh::DeleteFolderTree(W(link.string()));
    // Asks about the link and not its target; a link left behind would be seen even if it pointed
    // to nothing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadWholeFile((target / "kept.txt").string()), "k");
}

TEST(DeleteFolderTree, AMissingFolderOrAFileChangesNothing) {
    TempFolder dir;
    const std::string file = dir.file("plain.txt");
    WriteFile(file, "p");
    Dsh::DeleteFolderTree(W(dir.file("missing")));
    // The path names a file, and the function deletes folders only, so the file has to survive.
    Dsh::DeleteFolderTree(W(file));
    Dsh::DeleteFolderTree(L"");
    EXPECT_EQ(ReadWholeFile(file), "p");
}

TEST(DeleteFolderTree, WhatCannotBeDeletedStaysAndSoDoItsFolders) {
    // Permissions do not hold the superuser back, so the locked folder below would be emptied and
    // the test would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may delete anything";
    TempFolder dir;
    const fs::path root = fs::path(dir.path()) / "tree";
    fs::create_directories(root / "locked");
    fs::create_directories(root / "free");
    WriteFile((root / "locked" / "stuck.txt").string(), "s");
    WriteFile((root / "free" / "gone.txt").string(), "g");
    // Removing a file needs write permission on its folder, not on the file. Read and execute
    // remain, so the folder can be listed but not changed.
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    Dsh::DeleteFolderTree(W(root.string()));
    // Given back before the checks, so that the temporary folder can be cleaned up afterwards.
    fs::permissions(root / "locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(root / "locked" / "stuck.txt"));
    // One failure does not end the work: the sibling folder goes whatever the order in which the
    // two are visited.
    EXPECT_FALSE(fs::exists(root / "free"));
}
