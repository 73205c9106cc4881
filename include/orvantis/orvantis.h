// Orvantis: the host's interface to the export library.
//
// The host fills an ExportSettings record, asks QV_CreateExportObject for an export object and
// calls its RenderPins with its graph builder, its video output pin and its audio output pin (or
// NULL). RenderPins adds the encoders, multiplexer and writer of the requested output to the
// graph and connects them; the host then runs the graph to the end of its streams and ends the
// object with Release. The record is read in place, when each call runs, and must outlive it.
//
// A host builds with C++17 or later against <windows.h>, <dshow.h> and <streams.h> as on Windows;
// what differs there (LONG is 32 bits, so a long* does not convert to LONG*; wide strings are
// 32-bit wchar_t) is listed in dshow/dshow.h.
#pragma once
#include <cstddef>

#include "mfc/cstring.h"
#include "win32/hresult.h"

#if defined(ORVANTIS_BUILDING_LIBRARY)
#define ORVANTIS_API __attribute__((visibility("default")))
#else
#define ORVANTIS_API
#endif

struct IGraphBuilder;
struct IPin;

enum OrvantisExportType {
    ORVANTIS_EXPORT_AVI = 1,
    ORVANTIS_EXPORT_FLV = 2,
    ORVANTIS_EXPORT_SWF = 3,
    ORVANTIS_EXPORT_WMV = 4,
    ORVANTIS_EXPORT_MPEG = 5,
    ORVANTIS_EXPORT_DVD = 6,
    ORVANTIS_EXPORT_GIF = 7,
};

// The settings record. The words marked "host's" belong to the host and are never read. On a
// 32-bit build the byte offsets of the original layout hold exactly (asserted below); on a 64-bit
// build each string object is pointer wide (8 bytes) and the fields after it move with it.
struct ExportSettings {
    DWORD m_dwHost0;           // 0: host's
    LONG m_nOutX;              // 4: frame width, pixels
    DWORD m_dwHost8;           // 8: host's
    LONG m_nOutY;              // 12: frame height, pixels
    DWORD m_dwHost16;          // 16: host's
    LONG m_nOutFps;            // 20: frames per second
    DWORD m_dwHost24;          // 24: host's
    CStringW m_strOutFileName; // 28: full path of the output file; must not be empty
    DWORD m_dwHost32;          // 32: host's
    DWORD m_dwOutDuration;     // 36: duration of the export, milliseconds
    LONG m_nExportType;        // 40: OrvantisExportType
    CStringW m_strVideoCodec;  // 44: friendly name of the video compressor (AVI)
    CStringW m_strAudioCodec;  // 48: friendly name of the audio compressor (AVI)
    DWORD m_dwHost52;          // 52: host's
    DWORD m_dwHost56;          // 56: host's
    DWORD m_dwHost60;          // 60: host's
    DWORD m_dwHost64;          // 64: host's
    LONG m_nKeyframe;          // 68: key-frame interval of the Flash video encoder
    LONG m_nVQ;                // 72: video quality of the Flash video encoder
    LONG m_nAQ;                // 76: MP3 encoder quality
    LONG m_nACompression;      // 80: MP3 compression setting
    COLORREF m_clrBackground;  // 84: SWF background, 0x00BBGGRR
    bool m_bCompress;          // 88: write a compressed SWF
    BYTE m_abHost89[3];        // 89: not read
    CStringW m_strWMVProfile;  // 92: WMV profile file name inside the profile folder
    LONG m_nTVSystem;          // 96: 0 PAL, 1 NTSC (MPEG and DVD conversion)
    LONG m_nVideoBitrate;      // 100: video bit rate for the conversion
    LONG m_nAudioBitrate;      // 104: audio bit rate for the conversion
};

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
static_assert(offsetof(ExportSettings, m_strOutFileName) == 28);
static_assert(offsetof(ExportSettings, m_nExportType) == 40);
static_assert(offsetof(ExportSettings, m_nKeyframe) == 68);
static_assert(offsetof(ExportSettings, m_bCompress) == 88);
static_assert(offsetof(ExportSettings, m_strWMVProfile) == 92);
static_assert(offsetof(ExportSettings, m_nAudioBitrate) == 104);
#endif

// An export object. RenderPins returns S_OK when the chain is built, -1 without settings, -2 for
// an empty output file name, E_POINTER without a graph or a video pin (nothing added to the graph),
// else the HRESULT of the step that failed (logged at level 2). Filters
// added before a failing step stay in the graph. Release deletes the object.
class COrvant {
  public:
    virtual HRESULT RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) = 0;
    virtual void Release() = 0;

  protected:
    ~COrvant() = default;
};

extern "C" {
// A new export object for pspd->m_nExportType (1 to 7), or NULL (no record, another type).
ORVANTIS_API COrvant* QV_CreateExportObject(ExportSettings* pspd);
// Routes the library's log to the host's log object as well (an ILog of the host's, see
// velisk/velisk.h); returns what the log answers, or E_FAIL when the library has no log.
ORVANTIS_API LONG QV_AttachExternalLog(void* pExternalLog);

// After the graph of an MPEG or DVD export has run: converts the intermediate file strInput with
// ffmpeg (found in the host executable's folder, then PATH) to a DVD MPEG file for
// pspd->m_nTVSystem (0 PAL, 1 NTSC) at m_nVideoBitrate and m_nAudioBitrate (ffmpeg's units).
// Both block until the work is done and leave strInput alone.
//
// QV_CreateMPG writes pspd->m_strOutFileName and returns 0 when it was written, 1 when ffmpeg
// cannot be started, 2 for a TV system other than 0 or 1 (nothing started), 3 when ffmpeg ran
// but failed, was stopped (see win32/childstop.h) or left no whole MPEG file (the cause and its
// last error lines are in the log at level 2), 4 when the output file is the input file
// (nothing started).
ORVANTIS_API int QV_CreateMPG(CStringW strInput, ExportSettings* pspd);
// QV_CreateDVD converts into a temporary file, builds a DVD-Video ISO image of it and burns the
// image (the burner: see quarrow/quarrow.h, ORVANTIS_BURNER). 0 when the disc was burnt; else,
// after a message box: 1 no usable temporary folder (or an unexpected failure), 2 no burner
// device, 3 the conversion did not start, 4 ffmpeg failed or wrote nothing, 5 the image could
// not be built, 6 the burn failed. Its temporary files are gone when it returns.
ORVANTIS_API int QV_CreateDVD(CStringW strInput, ExportSettings* pspd);
}
