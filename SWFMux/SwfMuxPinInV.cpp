/*
 * Configures the shared input pin for video, giving it the picture subtype and a callback that
 * writes the trace lines for pin events.
 */
#include "SWFMux/SwfMuxPinInV.h"

#include "Orvantis/LogHolder.h"
#include "SWFMux/SwfMux.h"
#include "VideoEncoder/FlvH263MediaType.h"

#define ORV_LOG_SOURCE ".\\SWFMux\\SwfMuxPinInV.cpp"

namespace {
// The unnamed namespace keeps this apart from the audio pin's function of the same name.
void TracePin(MuxPinEvent e) {
    switch (e) {
    case MuxPinEvent::NoBuffer:
        ORV_TRACE("SwfMuxPinInV::EndOfStream if ( S_OK != hr || NULL == pData )");
        break;
    case MuxPinEvent::EmptySample:
        ORV_TRACE("SwfMuxPinInV::Receive if(m_nWholeFrameSize == 0)");
        break;
    case MuxPinEvent::EndOfStreamBegin:
        ORV_TRACE("SwfMuxPinInV::EndOfStream Beg");
        break;
    case MuxPinEvent::EndOfStreamEnd:
        ORV_TRACE("SwfMuxPinInV::EndOfStream End");
        break;
    }
}
} // namespace

// It runs while SwfMux is still being constructed, so only members declared before this pin, such
// as the logic, may be used here.
SwfMuxPinInV::SwfMuxPinInV(SwfMux* pMux)
    : MuxInputPin(nullptr, pMux, MuxSide::Video, MEDIASUBTYPE_FlvH263, TracePin) {
    ORV_TRACE("SwfMuxPinInV::SwfMuxPinInV Beg");
    // Without its buffer the tag builder allocates one at the first picture.
    if (!pMux->SwfLogic().HasVideoBuffer()) ORV_TRACE("SwfMuxPinInV::SwfMuxPinInV if ( NULL == m_tag.data )");
    ORV_TRACE("SwfMuxPinInV::SwfMuxPinInV End");
}

SwfMuxPinInV::~SwfMuxPinInV() {
    ORV_TRACE("SwfMuxPinInV::~SwfMuxPinInV");
}
