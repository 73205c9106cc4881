// The order of the files of a DVD-Video VIDEO_TS folder on the disc: the video manager
// (VIDEO_TS.IFO, .VOB, .BUP), then each title set nn in turn (VTS_nn_0.IFO, VTS_nn_0.VOB, the
// title VOBs VTS_nn_1.VOB to VTS_nn_9.VOB, VTS_nn_0.BUP), as players expect to find them.
#pragma once
#include <string>

// A sort weight for the image builder: higher weights come first on the disc. 0 for a name that
// is no DVD-Video file.
int DvdVideoSortWeight(const std::string& name);
