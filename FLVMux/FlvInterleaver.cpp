#include "FLVMux/FlvInterleaver.h"

#include <new>

#include "AudioEncoder/Mp3Record.h"

FlvInterleaver::FlvInterleaver(bool hasAudio, int fps)
    : m_hasAudio(hasAudio), m_fps(fps), m_videoClock(fps > 0 ? 1000.0 / fps : 0.0),
      m_audioClock(kFlvMp3FrameMs) {}

MuxAdd FlvInterleaver::AddVideo(const uint8_t* picture, size_t n, bool keyFrame) {
    if (m_fps <= 0) return MuxAdd::Refused;
    if (!picture) n = 0; // nothing to read: an empty picture, which still takes its period
    try {
        const uint32_t time = m_videoClock.Take();
        auto packet = FlvPacket::Make(kFlvTagVideo, time, keyFrame ? kFlvVideoKeyFrame : kFlvVideoInterFrame,
                                      picture, n);
        if (!packet) return MuxAdd::Refused;
        m_video.push_back(std::move(*packet));
    } catch (const std::bad_alloc&) {
        return MuxAdd::OutOfMemory;
    }
    return MuxAdd::Queued;
}

MuxAdd FlvInterleaver::AddAudio(const uint8_t* records, size_t n) {
    if (!records || n == 0) return MuxAdd::Nothing;
    if (!m_hasAudio) return MuxAdd::Refused;
    Mp3RecordReader reader(records, n);
    try {
        const uint8_t* payload;
        uint32_t length;
        // Every record is one MP3 frame's period, an empty one too: it becomes a tag of its own.
        while (reader.Next(&payload, &length)) {
            auto packet =
                FlvPacket::Make(kFlvTagAudio, m_audioClock.Take(), kFlvAudioMp3Stereo44k, payload, length);
            if (packet) m_audio.push_back(std::move(*packet));
        }
    } catch (const std::bad_alloc&) {
        return MuxAdd::OutOfMemory;
    }
    return reader.Malformed() ? MuxAdd::Refused : MuxAdd::Queued;
}

bool FlvInterleaver::EndVideo() {
    // The first end of the video counts; a repeated one changes nothing.
    if (m_videoEnded) return false;
    m_videoEnded = true;
    return Ended();
}

bool FlvInterleaver::EndAudio() {
    // Every end of the audio once the video has ended is an end of the whole stream: a second
    // run of the graph ends its stream, and the writer its export, again.
    m_audioEnded = true;
    return m_videoEnded;
}

uint64_t FlvInterleaver::HeadLimit() const {
    return uint64_t(double(m_video.front().ReadPacketTime()) + m_videoClock.Step());
}

bool FlvInterleaver::UnitReady() const {
    if (m_video.empty()) return m_videoEnded && !m_audio.empty(); // sound that outlasts the video
    if (!m_hasAudio || m_audioEnded) return true;
    // Audio times only grow, so the newest audio tag tells whether any reaches the limit.
    return !m_audio.empty() && m_audio.back().ReadPacketTime() >= HeadLimit();
}

// The head video tag with the audio of its period, or, once the video is over, the audio that
// no video tag can take any more.
void FlvInterleaver::ReleaseUnit() {
    if (m_video.empty()) {
        bool first = true;
        while (!m_audio.empty()) {
            Output().Push(std::move(m_audio.front()), first);
            m_audio.pop_front();
            first = false;
        }
        return;
    }
    const uint64_t limit = HeadLimit();
    Output().Push(std::move(m_video.front()), true);
    m_video.pop_front();
    while (!m_audio.empty() && m_audio.front().ReadPacketTime() < limit) {
        Output().Push(std::move(m_audio.front()), false);
        m_audio.pop_front();
    }
}
