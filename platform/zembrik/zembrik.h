// Zembrik, the ISO image builder: a DVD-Video image made from one DVD MPEG file.
//
// IsoBuild authors a VIDEO_TS folder from the MPEG with dvdauthor (one title; the TV system is
// the one dvdauthor finds in the stream) and has genisoimage lay it out at isoPath as a UDF 1.02
// and ISO 9660 bridge image in DVD-Video layout, the disc that DVD players read. Both programs are
// looked for in appFolder, then in PATH. The work folder is a private one in the user's temporary
// folder and goes when the call ends. The image is created exclusively: an existing isoPath is
// left alone and the build fails. Each failure writes its reason (a missing program among them)
// to the process log.
#pragma once
#include "win32/wintypes.h"

// Non-zero when the image now exists at isoPath; 0 on any failure, which leaves no image and no
// work folder behind. deviceInfo is the burner's device word; the image does not depend on it.
int IsoBuild(const wchar_t* mpegPath, const wchar_t* appFolder, const wchar_t* isoPath, DWORD deviceInfo);
