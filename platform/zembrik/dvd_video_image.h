// The disc image of an authored DVD-Video folder, written by genisoimage: a UDF 1.02 and
// ISO 9660 bridge image in DVD-Video layout (VIDEO_TS first, its files in the order and at the
// sectors its IFO files declare, AUDIO_TS beside it), which is what DVD players and the DVD
// reading libraries look for.
#pragma once
#include <string>

// Writes the image of everything in folder (which becomes the image's root and must hold
// VIDEO_TS) to imagePath, which must not exist yet: it is created exclusively and removed again
// when anything fails. programFolder is searched for genisoimage before PATH. false with the
// reason on failure.
bool WriteDvdVideoImage(const std::string& folder, const std::string& volumeId, const std::string& imagePath,
                        const std::string& programFolder, std::string* why);
