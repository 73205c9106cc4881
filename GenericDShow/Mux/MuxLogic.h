// What a container gives the muxer layer: its logic on plain buffers. The layer (MuxFilter and
// MuxOutputPin) owns the streaming lock, the pin order, the two inputs' ends and the single-buffer
// output; the logic turns the units of the two inputs into container units and says when they
// are due, and this base spreads the due units over output samples.
//
// Failure reporting: an arrival answers with MuxAdd; ends and readiness are plain answers. The
// logic throws nothing: an allocation that fails is MuxAdd::OutOfMemory.
//
// Delivery policy. After an arrival a delivery releases at most one unit, so a backlog shrinks by
// one unit per arrival; at the end of the whole stream it releases every ready unit.
// The layer calls BeginDelivery, then, while SampleWaiting(), gets an output buffer, calls
// SampleReady() and fills the buffer with FillSample; so no unit is released without a buffer.
//
// Not thread-safe: the layer calls it under the streaming lock (and the filter lock for arrivals
// and ends).
#pragma once
#include <cstddef>
#include <cstdint>

#include "GenericDShow/Mux/MuxOutputQueue.h"

// The two inputs.
enum class MuxSide { Video, Audio };

enum class MuxAdd {
    Queued,      // taken, and something new may be due: deliver now
    Nothing,     // taken (or empty) without anything new to deliver
    Refused,     // not taken, or taken only up to a fault in it
    OutOfMemory, // not taken: no memory for it
};

class MuxLogic {
  public:
    static constexpr size_t kAllUnits = SIZE_MAX;
    // The units an input may hold waiting for the other before its pin waits (MuxInputGate).
    static constexpr size_t kMaxBacklog = 256;

    virtual ~MuxLogic() = default;

    // Whether an input can take units at all (its pin refuses every media type otherwise).
    virtual bool Takes(MuxSide) const { return true; }
    virtual MuxAdd AddVideo(const uint8_t* data, size_t n, bool keyFrame) = 0;
    virtual MuxAdd AddAudio(const uint8_t* data, size_t n) = 0;
    // End of stream on an input. true when the stream as a whole ends now: every unit still due
    // goes out, then the end of stream goes downstream.
    virtual bool EndVideo() = 0;
    virtual bool EndAudio() = 0;

    // The units of an input that wait for the other input.
    virtual size_t Backlog(MuxSide) const { return 0; }

    // Starts a delivery: after an arrival, or at the end of the whole stream.
    void BeginDelivery(bool atEnd) { m_budget = atEnd ? kAllUnits : 1; }
    // Whether a sample is to be filled now: one is due, or the policy lets a ready unit go.
    bool SampleWaiting() const { return !m_output.Empty() || (m_budget > 0 && UnitReady()); }
    // Releases the next ready unit when no sample is due and the policy lets it (once an output
    // buffer is at hand); whether a sample is due then.
    bool SampleReady();
    // Writes the next sample's bytes (at most capacity) and returns its length; 0 when none.
    size_t FillSample(uint8_t* out, size_t capacity) { return m_output.Fill(out, capacity); }
    // Released and not yet taken out.
    bool SampleDue() const { return !m_output.Empty(); }

  protected:
    // Whether a unit can be released now, and its release to Output(). A logic that releases its
    // units as they become due (into Output() on arrival) answers false.
    virtual bool UnitReady() const = 0;
    virtual void ReleaseUnit() = 0;
    MuxOutputQueue& Output() { return m_output; }
    const MuxOutputQueue& Output() const { return m_output; }

  private:
    MuxOutputQueue m_output;
    size_t m_budget = 0;
};
