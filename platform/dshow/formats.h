// The format blocks of media types, with exactly the Windows layouts: VIDEOINFOHEADER
// (FORMAT_VideoInfo), VIDEOINFOHEADER2 (FORMAT_VideoInfo2), MPEG1VIDEOINFO (FORMAT_MPEGVideo),
// MPEG2VIDEOINFO (FORMAT_MPEG2Video) and WAVEFORMATEX (FORMAT_WaveFormatEx).
#pragma once
#include <cstddef>

#include "dshow/types.h"
#include "win32/bitmap.h"

// Gives names to the bytes a media type's format pointer refers to, so that code can cast that
// pointer and read fields directly. Field order and width are therefore the contract, and the
// static assertions stop the build if either drifts. Each MPEG block starts with a whole video
// header, so a pointer to the block is also a pointer to that header. The audio structs are packed
// to single bytes, the video ones keep natural alignment.
typedef struct tagVIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
} VIDEOINFOHEADER;

typedef struct tagVIDEOINFOHEADER2 {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    DWORD dwInterlaceFlags;
    DWORD dwCopyProtectFlags;
    DWORD dwPictAspectRatioX;
    DWORD dwPictAspectRatioY;
    union {
        DWORD dwControlFlags;
        DWORD dwReserved1;
    };
    DWORD dwReserved2;
    // Lies at byte 72, not 48 as in VIDEOINFOHEADER, because of the six DWORDs above; check the
    // format type before choosing a struct to read it through.
    BITMAPINFOHEADER bmiHeader;
} VIDEOINFOHEADER2;

typedef struct tagMPEG1VIDEOINFO {
    VIDEOINFOHEADER hdr;
    DWORD dwStartTimeCode;
    DWORD cbSequenceHeader;
    // Marks where cbSequenceHeader bytes begin. Size a block from this offset, not from sizeof: a
    // 20-byte sequence header needs 96 + 20 = 116 bytes.
    BYTE bSequenceHeader[1];
} MPEG1VIDEOINFO;

typedef struct tagMPEG2VIDEOINFO {
    VIDEOINFOHEADER2 hdr;
    DWORD dwStartTimeCode;
    DWORD cbSequenceHeader;
    DWORD dwProfile;
    DWORD dwLevel;
    DWORD dwFlags;
    DWORD dwSequenceHeader[1];
} MPEG2VIDEOINFO;

// The bitmap header inside each video format block.
#define HEADER(pVideoInfo) (&(((VIDEOINFOHEADER*)(pVideoInfo))->bmiHeader))

static_assert(sizeof(VIDEOINFOHEADER) == 88);
static_assert(offsetof(VIDEOINFOHEADER, AvgTimePerFrame) == 40);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader.biWidth) == 52);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader.biHeight) == 56);
static_assert(sizeof(VIDEOINFOHEADER2) == 112);
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader) == 72);
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader.biWidth) == 76);
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader.biHeight) == 80);
// The array ends at byte 97; the 8-byte alignment of AvgTimePerFrame rounds the size up to 104.
static_assert(sizeof(MPEG1VIDEOINFO) == 104);
static_assert(offsetof(MPEG1VIDEOINFO, hdr.bmiHeader.biWidth) == 52);
static_assert(offsetof(MPEG1VIDEOINFO, bSequenceHeader) == 96);
static_assert(sizeof(MPEG2VIDEOINFO) == 136);
static_assert(offsetof(MPEG2VIDEOINFO, hdr.bmiHeader.biWidth) == 76);
static_assert(offsetof(MPEG2VIDEOINFO, dwSequenceHeader) == 132);

// Wave format tags.
#define WAVE_FORMAT_PCM 0x0001
#define WAVE_FORMAT_IEEE_FLOAT 0x0003
#define WAVE_FORMAT_MPEGLAYER3 0x0055
#define WAVE_FORMAT_EXTENSIBLE 0xFFFE

#pragma pack(push, 1)
// 18 bytes; cbSize extra bytes of the format follow it (0 for PCM).
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX, *PWAVEFORMATEX, *LPWAVEFORMATEX;

typedef struct {
    WAVEFORMATEX Format;
    union {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
} WAVEFORMATEXTENSIBLE;

// The format block of MP3 audio (format tag WAVE_FORMAT_MPEGLAYER3, cbSize 12).
typedef struct mpeglayer3waveformat_tag {
    WAVEFORMATEX wfx;
    WORD wID;
    DWORD fdwFlags;
    WORD nBlockSize;
    WORD nFramesPerBlock;
    WORD nCodecDelay;
} MPEGLAYER3WAVEFORMAT;
#pragma pack(pop)

// wID, fdwFlags and the three WORDs after them: 2 + 4 + 6 = 12, the value for wfx.cbSize.
#define MPEGLAYER3_WFX_EXTRA_BYTES 12
#define MPEGLAYER3_ID_MPEG 1
#define MPEGLAYER3_FLAG_PADDING_ISO 0x00000000
#define MPEGLAYER3_FLAG_PADDING_ON 0x00000001
#define MPEGLAYER3_FLAG_PADDING_OFF 0x00000002

// Without the packing this would be 20, and the fields that extend the format would start two
// bytes late.
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(offsetof(WAVEFORMATEX, nSamplesPerSec) == 4 && offsetof(WAVEFORMATEX, nBlockAlign) == 12);
static_assert(offsetof(WAVEFORMATEX, wBitsPerSample) == 14 && offsetof(WAVEFORMATEX, cbSize) == 16);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);
