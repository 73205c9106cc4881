#include "SWFMux/SwfFrameAssembler.h"

#include <cstring>

#include "SWFMux/SwfRecordHeader.h"
#include "SWFMux/SwfVideoTag.h"
#include "rfxswf/rfxswf.h"

namespace {
const uint8_t kShowFrame[2] = {0x40, 0x00};
constexpr uint16_t kVideoDepth = 1;

uint8_t* put(uint8_t* to, const void* from, size_t n) {
    if (n) std::memcpy(to, from, n);
    return to + n;
}
} // namespace

SwfFrameAssembler::SwfFrameAssembler(bool bAudioPresent)
    : m_tagPlace(64), m_bAudioPresent(bAudioPresent), m_bAudioEnded(!bAudioPresent) {}

size_t SwfFrameAssembler::BuildPlaceObject(uint8_t* buffer) {
    SWFPLACEOBJECT obj;
    swf_GetPlaceObject(nullptr, &obj);
    obj.depth = kVideoDepth;
    if (m_nFramesDelivered == 0) {
        obj.id = kSwfVideoCharacter;
    } else {
        obj.move = 1;
        obj.ratio = U16(m_nFramesDelivered);
    }
    TAG* tag = &m_tagPlace.tag;
    swf_ResetTag(tag, ST_PLACEOBJECT2);
    swf_SetPlaceObject(tag, &obj);
    ++m_nFramesDelivered;
    int headerLength = BuildSwfRecordHeader(ST_PLACEOBJECT2, tag->len, buffer);
    put(buffer + headerLength, tag->data, tag->len);
    return size_t(headerLength) + tag->len;
}

SwfFrameAssembler::Layout SwfFrameAssembler::NextLayout(const SwfMuxQueues& queues) const {
    bool video = !queues.m_lstVideo.empty();
    bool audio = m_bAudioPresent && !queues.m_lstAudio.empty();
    Layout layout;
    if (video && audio) {
        layout.bVideo = layout.bAudio = true;
    } else if (video && m_bAudioEnded) {
        layout.bVideo = true; // no sound block will come for it
    } else if (audio && m_bVideoEnded) {
        layout.bAudio = true; // no picture will come for it
    }
    return layout;
}

bool SwfFrameAssembler::HasFrame(const SwfMuxQueues& queues) const {
    Layout layout = NextLayout(queues);
    return layout.bVideo || layout.bAudio;
}

size_t SwfFrameAssembler::NextFrameLengthBound(const SwfMuxQueues& queues) const {
    Layout layout = NextLayout(queues);
    if (!layout.bVideo && !layout.bAudio) return 0;
    return (layout.bVideo ? kMaxPlaceObject + queues.m_lstVideo.front().Length() : 0) +
           (layout.bAudio ? queues.m_lstAudio.front().Length() : 0) + sizeof kShowFrame;
}

SwfFrameAssembler::FrameResult SwfFrameAssembler::BuildFrame(SwfMuxQueues& queues, uint8_t* buffer,
                                                             size_t capacity, size_t* pLength) {
    *pLength = 0;
    Layout layout = NextLayout(queues);
    if (!layout.bVideo && !layout.bAudio) return FrameResult::NoFrame;

    // A dropped frame still takes its place number, so that every later ratio stays equal to the
    // FrameNum of the picture it shows.
    uint8_t place[kMaxPlaceObject];
    size_t placeLength = layout.bVideo ? BuildPlaceObject(place) : 0;
    const SwfMuxChunk* video = layout.bVideo ? &queues.m_lstVideo.front() : nullptr;
    const SwfMuxChunk* audio = layout.bAudio ? &queues.m_lstAudio.front() : nullptr;
    size_t length =
        placeLength + (video ? video->Length() : 0) + (audio ? audio->Length() : 0) + sizeof kShowFrame;

    FrameResult result = FrameResult::TooSmall;
    if (buffer && length <= capacity) {
        uint8_t* p = put(buffer, place, placeLength);
        if (video) p = put(p, video->Data(), video->Length());
        if (audio) p = put(p, audio->Data(), audio->Length());
        put(p, kShowFrame, sizeof kShowFrame);
        *pLength = length;
        result = FrameResult::Built;
    }
    if (video) queues.m_lstVideo.pop_front();
    if (audio) queues.m_lstAudio.pop_front();
    return result;
}

bool SwfFrameAssembler::OnVideoEnd() {
    if (m_bVideoEnded) return false;
    m_bVideoEnded = true;
    return m_bAudioEnded;
}

bool SwfFrameAssembler::OnAudioEnd() {
    m_bAudioEnded = true;
    return m_bVideoEnded;
}
