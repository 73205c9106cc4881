// An ISO 9660 image of a folder's content, written by libisofs.
#pragma once
#include <string>

// Writes the image of everything in folder (which becomes the image's root) to imagePath, which
// must not exist yet: it is created exclusively and removed again when the write fails. Files
// named as DVD-Video files are placed in DVD-Video order. false with the reason on failure.
bool WriteIsoImageOfFolder(const std::string& folder, const std::string& volumeId,
                           const std::string& imagePath, std::string* why);
