// The multiplexer's two queues of complete tags: VIDEOFRAME tags in arrival order and
// SOUNDSTREAMBLOCK tags in the order of their SWF frames. The input pins append; the frame
// assembly takes from the front.
#pragma once
#include <list>

#include "SWFMux/SwfMuxChunk.h"

struct SwfMuxQueues {
    std::list<SwfMuxChunk> m_lstVideo;
    std::list<SwfMuxChunk> m_lstAudio;
};
