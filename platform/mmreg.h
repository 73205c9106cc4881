// <mmreg.h> as on Windows: the wave format tags and records (WAVEFORMATEX, WAVEFORMATEXTENSIBLE,
// MPEGLAYER3WAVEFORMAT). The video format blocks of the same header here come with them.
#pragma once
#include "dshow/formats.h"
