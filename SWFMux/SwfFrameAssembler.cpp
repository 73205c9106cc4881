/*
 * Joins the heads of the video and audio queues into whole SWF frames, each in a single chunk.
 * HasFrame and TakeFrame both ask NextLayout which queues the next frame draws on, so they agree
 * as long as the queues and end flags stay the same. OnVideoEnd and OnAudioEnd set the flags that
 * let one stream's tags go out without the other's.
 */
#include "SWFMux/SwfFrameAssembler.h"

#include <cstring>
#include <span>

#include "SWFMux/SwfRecordHeader.h"
#include "SWFMux/SwfVideoTag.h"
#include "rfxswf/rfxswf.h"

namespace {
const uint8_t kShowFrame[2] = {0x40, 0x00};
constexpr uint16_t kVideoDepth = 1;
} // namespace

// Without sound the audio counts as ended from the start, so video tags need no partner and the
// video end alone finishes the movie.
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
    // Counts the tag when it is built, before the frame around it exists; TakeFrame saves the old
    // value for that reason.
    ++m_nFramesDelivered;
    int headerLength = BuildSwfRecordHeader(ST_PLACEOBJECT2, tag->len, buffer);
    if (tag->len) std::memcpy(buffer + headerLength, tag->data, tag->len);
    return size_t(headerLength) + tag->len;
}

SwfFrameAssembler::Layout SwfFrameAssembler::NextLayout(const SwfMuxQueues& queues) const {
    bool video = !queues.m_lstVideo.empty();
    bool audio = m_bAudioPresent && !queues.m_lstAudio.empty();
    // Stays all false while a partner may still come: two video tags, no sound block and a running
    // audio stream give no frame yet.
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

SwfMuxChunk SwfFrameAssembler::TakeFrame(SwfMuxQueues& queues) {
    Layout layout = NextLayout(queues);
    if (!layout.bVideo && !layout.bAudio) return {};
    const SwfMuxChunk* video = layout.bVideo ? &queues.m_lstVideo.front() : nullptr;
    const SwfMuxChunk* audio = layout.bAudio ? &queues.m_lstAudio.front() : nullptr;
    uint8_t place[kMaxPlaceObject];
    const uint32_t nFramesBefore = m_nFramesDelivered;
    const size_t placeLength = layout.bVideo ? BuildPlaceObject(place) : 0;
    // An absent part becomes an empty span, so a sound-only frame is just the block and the two
    // SHOWFRAME bytes.
    auto bytes = [](const SwfMuxChunk* c) {
        return c ? std::span<const uint8_t>(c->Data(), c->Length()) : std::span<const uint8_t>();
    };
    try {
        SwfMuxChunk frame({std::span<const uint8_t>(place, placeLength), bytes(video), bytes(audio),
                           std::span<const uint8_t>(kShowFrame)});
        // The heads leave their queues only after the chunk has copied their bytes; popping
        // earlier would leave the spans dangling and lose the tags when the allocation fails.
        if (video) queues.m_lstVideo.pop_front();
        if (audio) queues.m_lstAudio.pop_front();
        return frame;
    } catch (...) {
        m_nFramesDelivered = nFramesBefore; // the frame was not taken: its place number is not used
        throw;
    }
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
