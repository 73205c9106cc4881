/*
 * Delivers assembled SWF frames downstream as media samples. DeliverPending sends at most one
 * frame, and DeliverFrame builds it directly in the sample or hands over to DeliverLargeFrame when
 * it may not fit. When an end handler learns that both inputs are done, it drains the remaining
 * frames and then sends the end of stream. The methods that take m_pLock share the multiplexer's
 * streaming lock, which the same thread can enter again.
 */
#include "SWFMux/SwfMuxPinOut.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "GenericDShow/CommonUtils/EncoderOutput.h"
#include "SWFMux/SwfMux.h"

SwfMuxPinOut::SwfMuxPinOut(SwfMux* pMux, BOOL bAudioPresent)
    : CBaseOutputPin(nullptr, pMux, pMux->StreamLock(), nullptr, L"stream out"), m_pMux(pMux),
      m_assembler(bAudioPresent != FALSE) {}

SwfMuxPinOut::~SwfMuxPinOut() = default;

HRESULT SwfMuxPinOut::CheckMediaType(const CMediaType* pmt) {
    CAutoLock lock(m_pLock);
    if (!pmt) return E_POINTER;
    return *pmt->Type() == MEDIATYPE_Stream ? S_OK : E_INVALIDARG;
}

HRESULT SwfMuxPinOut::GetMediaType(int iPosition, CMediaType* pmt) {
    CAutoLock lock(m_pLock);
    // The position is checked before the pointer, so position 1 answers VFW_S_NO_MORE_ITEMS even
    // with a null pmt.
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    if (!pmt) return E_POINTER;
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Stream);
    return S_OK;
}

HRESULT SwfMuxPinOut::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) {
    return Dsh::RequestSingleBuffer(pAlloc, pProperties, kBufferSize);
}

HRESULT SwfMuxPinOut::DeliverPending() {
    CAutoLock lock(m_pLock);
    if (!IsConnected()) return VFW_E_NOT_CONNECTED;
    DeliverFrame(); // at most one frame per arrival
    return S_OK;
}

// None ends the drain loop at the end of the stream, while Dropped lets it go on. Dropped must
// therefore mean that the frame's tags have left the queues, or that loop would never finish.
SwfMuxPinOut::Delivery SwfMuxPinOut::DeliverFrame() {
    CAutoLock lock(m_pLock);
    SwfMuxQueues& queues = m_pMux->Queues();
    IMemInputPin* pReceiver = ConnectedIMemInputPin();
    if (!pReceiver || !m_assembler.HasFrame(queues)) return Delivery::None;

    IMediaSample* pSample = nullptr;
    if (FAILED(GetDeliveryBuffer(&pSample, nullptr, nullptr, 0)) || !pSample) return Delivery::None;
    BYTE* pBuffer = nullptr;
    if (FAILED(pSample->GetPointer(&pBuffer))) pBuffer = nullptr;
    size_t capacity = pBuffer ? size_t(pSample->GetSize()) : 0;
    // The test uses a length bound, so a frame that turns out to fit may also take the large path;
    // it then goes out as one piece.
    if (capacity > 0 && m_assembler.NextFrameLengthBound(queues) > capacity)
        return DeliverLargeFrame(pSample, capacity);
    size_t length = 0;
    if (m_assembler.BuildFrame(queues, pBuffer, capacity, &length) != SwfFrameAssembler::FrameResult::Built) {
        pSample->Release();
        return Delivery::Dropped;
    }
    pSample->SetActualDataLength(LONG(length));
    // The receiver takes over the reference and releases the sample, whatever it answers.
    pReceiver->Receive(pSample);
    return Delivery::Delivered;
}

// Takes over the reference to pSample: each path either releases the sample or passes it to the
// receiver.
SwfMuxPinOut::Delivery SwfMuxPinOut::DeliverLargeFrame(IMediaSample* pSample, size_t capacity) {
    SwfMuxQueues& queues = m_pMux->Queues();
    std::vector<uint8_t> frame;
    try {
        frame.resize(m_assembler.NextFrameLengthBound(queues));
    } catch (const std::bad_alloc&) {
        pSample->Release();
        return Delivery::None; // the tags stay queued
    }
    size_t length = 0;
    if (m_assembler.BuildFrame(queues, frame.data(), frame.size(), &length) !=
        SwfFrameAssembler::FrameResult::Built) {
        pSample->Release();
        return Delivery::Dropped;
    }
    IMemInputPin* pReceiver = ConnectedIMemInputPin();
    // With a capacity of 1000 and a length of 2500 the pieces are 1000, 1000 and 500 bytes; the
    // first uses the sample passed in, the others fetch their own.
    for (size_t sent = 0; sent < length;) {
        if (!pSample && (FAILED(GetDeliveryBuffer(&pSample, nullptr, nullptr, 0)) || !pSample))
            return Delivery::Dropped; // the graph stopped in the middle of the frame
        BYTE* pBuffer = nullptr;
        // Pieces are cut to the first sample's capacity, so a later sample that is smaller cannot
        // be used.
        if (FAILED(pSample->GetPointer(&pBuffer)) || !pBuffer || size_t(pSample->GetSize()) < capacity) {
            pSample->Release();
            return Delivery::Dropped;
        }
        const size_t piece = std::min(capacity, length - sent);
        std::memcpy(pBuffer, frame.data() + sent, piece);
        pSample->SetActualDataLength(LONG(piece));
        sent += piece;
        // The receiver takes over the reference and releases the sample, whatever it answers.
        pReceiver->Receive(pSample);
        // The reference is gone after Receive; clearing the pointer makes the next pass fetch a
        // new sample.
        pSample = nullptr;
    }
    return Delivery::Delivered;
}

void SwfMuxPinOut::DeliverRemainingAndEndOfStream() {
    while (DeliverFrame() != Delivery::None) {
    }
    DeliverEndOfStream();
}

void SwfMuxPinOut::OnVideoEnd() {
    CAutoLock lock(m_pLock);
    if (m_assembler.OnVideoEnd()) DeliverRemainingAndEndOfStream();
}

void SwfMuxPinOut::OnAudioEnd() {
    CAutoLock lock(m_pLock);
    if (m_assembler.OnAudioEnd()) DeliverRemainingAndEndOfStream();
}
