/*
 * Sets up the audio input by handing the shared input pin its side, its media subtype and a
 * function that traces its events.
 */
#include "SWFMux/SwfMuxPinInA.h"

#include "Orvantis/LogHolder.h"
#include "SWFMux/SwfMux.h"

#define ORV_LOG_SOURCE ".\\SWFMux\\SwfMuxPinInA.cpp"

namespace {
// The base pin gets this as a callback; an event without a case leaves no trace.
void TracePin(MuxPinEvent e) {
    switch (e) {
    case MuxPinEvent::NoBuffer:
        ORV_TRACE("SwfMuxPinInA::Receive if ( S_OK != hr || NULL == pData)");
        break;
    case MuxPinEvent::EmptySample:
        ORV_TRACE("SwfMuxPinInA::Receive if(m_nWholeFrameSize == 0)");
        break;
    case MuxPinEvent::EndOfStreamBegin:
        ORV_TRACE("SwfMuxPinInA::EndOfStream Beg");
        break;
    case MuxPinEvent::EndOfStreamEnd:
        ORV_TRACE("SwfMuxPinInA::EndOfStream End");
        break;
    }
}
} // namespace

// The constructor reads the logic through pMux, so SwfMux has to declare its logic before this
// pin.
SwfMuxPinInA::SwfMuxPinInA(SwfMux* pMux)
    : MuxInputPin(nullptr, pMux, MuxSide::Audio, MEDIASUBTYPE_MPEG1Packet, TracePin) {
    // Without its buffer the sound stream allocates one at the first block.
    if (!pMux->SwfLogic().HasSoundBuffer()) ORV_TRACE("SwfMuxPinInA::SwfMuxPinInA if ( NULL == m_tag.data )");
}

SwfMuxPinInA::~SwfMuxPinInA() {
    ORV_TRACE("SwfMuxPinInA::~SwfMuxPinInA Beg");
    ORV_TRACE("SwfMuxPinInA::~SwfMuxPinInA End");
}
