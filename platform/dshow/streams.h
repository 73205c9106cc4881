// What a filter includes: the DirectShow interfaces and types with every base class.
//
//   CUnknown                 com/cunknown.h     reference counting and interface lookup
//   CCritSec, CAutoLock      dshow/critsec.h    re-entrant locks
//   CMediaType               dshow/mediatype.h  media types and their format blocks
//   CMediaSample, CMemAllocator  dshow/allocator.h  samples and their pools
//   CBaseFilter              dshow/basefilter.h
//   CBasePin, CBaseInputPin, CBaseOutputPin  dshow/basepin.h
//   CTransformFilter         dshow/transform.h
//   CTransInPlaceFilter      dshow/transinplace.h
//   CBaseRenderer            dshow/renderer.h
//   CSource, CSourceStream   dshow/source.h
//   CAMThread                dshow/thread.h
//
// Locks: a CTransformFilter receives and ends its stream under its receive lock (m_csReceive);
// its state changes take its state lock (m_csFilter) and, to stop, then the receive lock. A
// CBaseRenderer renders under its state lock (m_InterfaceLock) and then its renderer lock
// (m_RendererLock). A streaming thread that waits for a buffer is never what a stop waits on:
// the graph stops downstream filters first, and their inputs decommit the allocators that the
// senders wait on.
#pragma once
#include "com/comptr.h"
#include "com/cunknown.h"
#include "dshow/allocator.h"
#include "dshow/basefilter.h"
#include "dshow/basepin.h"
#include "dshow/baseutil.h"
#include "dshow/critsec.h"
#include "dshow/dshow.h"
#include "dshow/mediatype.h"
#include "dshow/pospassthru.h"
#include "dshow/renderer.h"
#include "dshow/source.h"
#include "dshow/thread.h"
#include "dshow/transform.h"
#include "dshow/transinplace.h"
