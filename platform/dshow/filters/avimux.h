// The system's "AVI Mux" (CLSID_AviDest): video and audio inputs ("Input 01", "Input 02", ...;
// a new input appears each time the last free one is connected) and one output, "AVI Out", that
// delivers a RIFF AVI byte stream (MEDIATYPE_Stream, MEDIASUBTYPE_Avi) to a file writer.
//
// The file is built in memory by libavformat's AVI muxer while the graph streams, so that the
// header and the index can be completed, and is delivered downstream as a run of samples when
// every connected input has ended, followed by end of stream.
#pragma once
#include "com/unknown.h"

// The class creator registered for CLSID_AviDest.
HRESULT CreateAviMux(LPUNKNOWN outer, REFIID riid, void** ppv);
