/*
 * Turns pictures and sound records into queued tags and passes finished frames to the output.
 * AddVideo queues at most one tag per call, while AddAudio may queue several blocks or none, as
 * the pacing decides. ReleaseUnit has the assembler take one frame from both queues.
 */
#include "SWFMux/SwfMuxLogic.h"

#include <new>

SwfMuxLogic::SwfMuxLogic(bool bAudioPresent, int nSampleRate, int nFps)
    : m_sound(nSampleRate, nFps), m_assembler(bAudioPresent) {}

MuxAdd SwfMuxLogic::AddVideo(const uint8_t* data, size_t n, bool) {
    try {
        SwfMuxChunk tag;
        switch (m_video.Build(data, n, &tag)) {
        case SwfVideoTagBuilder::Result::Built:
            m_queues.m_lstVideo.push_back(std::move(tag));
            return MuxAdd::Queued;
        case SwfVideoTagBuilder::Result::Empty:
            return MuxAdd::Nothing;
        case SwfVideoTagBuilder::Result::OutOfMemory:
            return MuxAdd::OutOfMemory;
        default:
            return MuxAdd::Refused;
        }
    } catch (const std::bad_alloc&) {
        return MuxAdd::OutOfMemory;
    }
}

MuxAdd SwfMuxLogic::AddAudio(const uint8_t* data, size_t n) {
    try {
        m_sound.AddRecords(data, n);
        return QueueBlocks(false) ? MuxAdd::Queued : MuxAdd::Nothing;
    } catch (const std::bad_alloc&) {
        return MuxAdd::OutOfMemory;
    }
}

bool SwfMuxLogic::EndVideo() {
    return m_assembler.OnVideoEnd();
}

bool SwfMuxLogic::EndAudio() {
    try {
        // Running out of memory here must not stop the audio end from being recorded, or video
        // tags without a sound block would wait for a partner for good.
        QueueBlocks(true); // the records that make no whole block still go out
    } catch (const std::bad_alloc&) {
    }
    return m_assembler.OnAudioEnd();
}

bool SwfMuxLogic::QueueBlocks(bool bAtEnd) {
    bool any = false;
    SwfMuxChunk block;
    // Each call yields at most one block, so the loop runs until the sound stream has no more to
    // give.
    while (bAtEnd ? m_sound.BuildBlockAtEnd(&block) : m_sound.BuildBlock(&block)) {
        m_queues.m_lstAudio.push_back(std::move(block));
        any = true;
    }
    return any;
}

void SwfMuxLogic::ReleaseUnit() {
    try {
        Output().Push(m_assembler.TakeFrame(m_queues), true);
    } catch (const std::bad_alloc&) { // the frame's tags stay queued for the next delivery
    }
}
