// SwfMuxChunk, the element of every queue of the SWF multiplexer: a complete tag (record header
// and body), or the MP3 bytes of one record in the audio input's frame list. It is the muxers'
// one chunk type: it owns its bytes, and copies never share them.
#pragma once
#include "GenericDShow/Mux/MuxChunk.h"

using SwfMuxChunk = MuxChunk;
