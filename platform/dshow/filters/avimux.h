// The system's "AVI Mux" (CLSID_AviDest): video and audio inputs ("Input 01", "Input 02", ...;
// a new input appears each time the last free one is connected) and one output, "AVI Out", that
// delivers a RIFF AVI byte stream (MEDIATYPE_Stream, MEDIASUBTYPE_Avi) to a file writer.
//
// libavformat's AVI muxer writes the file as the samples come, straight into the open file of the
// "File Writer" that the output is connected to (IPositionedFileSink), so that memory stays the
// same however long the export: a RIFF AVI with its index, OpenDML (further RIFF parts and an
// index of indexes) beyond 1 GiB. The header and the index are completed when every connected
// input has ended, and also when the graph is stopped before that, so that a stopped export
// leaves a file that players read up to where it stopped. Pausing fails with
// VFW_E_NO_TRANSPORT when the output leads to no file writer.
#pragma once
#include "com/unknown.h"

// The class creator registered for CLSID_AviDest.
HRESULT CreateAviMux(LPUNKNOWN outer, REFIID riid, void** ppv);
