// The sample host's source filter: one video output pin and, when there is sound, one audio
// output pin, each pushing its media on its own worker thread until the input ends.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "dshow/dshow.h"
#include "dshow/streams.h"
#include "media_input.h"

class HostSource : public CSource {
  public:
    // audio may be NULL (no audio pin).
    HostSource(std::unique_ptr<VideoInput> video, std::unique_ptr<AudioInput> audio, HRESULT* phr);
    ~HostSource() override;

    IPin* VideoPin();
    IPin* AudioPin(); // NULL without sound

    long FramesDelivered() const { return m_framesDelivered.load(); }
    // Ends both streams before their next sample, so that every writer downstream receives the
    // end of stream and finishes its file with what it has.
    void RequestEnd() { m_endRequested.store(true); }
    bool EndRequested() const { return m_endRequested.load(); }
    // Whether the video pin has sent its end of stream (all frames, or after an error or a
    // request to end).
    bool VideoEnded() const { return m_videoEnded.load(); }
    // The first read error of a pin, or empty.
    std::string Error() const;

  private:
    friend class HostVideoStream;
    friend class HostAudioStream;
    void SetError(const std::string& e);

    std::atomic<long> m_framesDelivered{0};
    std::atomic<bool> m_endRequested{false};
    std::atomic<bool> m_videoEnded{false};
    mutable std::mutex m_errorLock;
    std::string m_error;
    class HostVideoStream* m_pVideo = nullptr;
    class HostAudioStream* m_pAudio = nullptr;
};
