// The codes a DVD job ends with: QV_CreateDVD's result and the number its message box shows.
#pragma once

enum DvdJobCode {
    kDvdJobDone = 0,
    // No usable temporary folder (none, or a path of more than 255 characters); also the result
    // after "Conversion crushed.", when anything but a job code interrupted the job.
    kDvdJobNoTempFolder = 1,
    kDvdJobNoDevice = 2,     // the burner found no usable device
    kDvdJobNotConverted = 3, // ffmpeg could not be started, or the TV system is neither 0 nor 1
    kDvdJobNoMpeg = 4,       // ffmpeg ran but failed, or left no complete MPEG file
    kDvdJobNoImage = 5,      // the ISO image could not be built
    kDvdJobBurnFailed = 6,   // the burn failed
};
