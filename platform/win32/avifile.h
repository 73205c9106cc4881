// The AVI file functions of Video for Windows, read side only, over libavformat's AVI demuxer:
// a file opens when it is a RIFF AVI file, and its streams are counted by type as the AVI header
// lists them.
#pragma once
#include "win32/guid.h"

struct AviFile;
struct AviStream;
typedef AviFile* PAVIFILE;
typedef AviStream* PAVISTREAM;

#define mmioFOURCC(a, b, c, d) MAKEFOURCC(a, b, c, d)
#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')
#define streamtypeAUDIO mmioFOURCC('a', 'u', 'd', 's')

#define OF_READ 0x0000u
#define OF_WRITE 0x0001u
#define OF_CREATE 0x1000u

#define MAKE_AVIERR(error) MAKE_HRESULT(1, 4, 0x4000 + (error))
#define AVIERR_OK 0
#define AVIERR_UNSUPPORTED MAKE_AVIERR(101)
#define AVIERR_BADFORMAT MAKE_AVIERR(102)
#define AVIERR_MEMORY MAKE_AVIERR(103)
#define AVIERR_FILEREAD MAKE_AVIERR(106)
#define AVIERR_FILEOPEN MAKE_AVIERR(108)
#define AVIERR_NODATA MAKE_AVIERR(111)
#define AVIERR_BADPARAM MAKE_AVIERR(112)

// Counted: the library is usable between the two.
void AVIFileInit();
void AVIFileExit();

// Opens an AVI file for reading: AVIERR_FILEOPEN when it cannot be opened, AVIERR_BADFORMAT when
// it is no AVI file, AVIERR_UNSUPPORTED for a mode other than OF_READ. The handler is ignored.
HRESULT AVIFileOpenW(PAVIFILE* ppfile, LPCWSTR szFile, UINT uMode, LPCLSID lpHandler);
ULONG AVIFileRelease(PAVIFILE pfile);
// Stream lParam (from 0) of the type fccType (0: any type); AVIERR_NODATA when there is none.
// The stream holds a reference of its own to the file.
HRESULT AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam);
// The three above in one: open, take the stream, release the file.
HRESULT AVIStreamOpenFromFileW(PAVISTREAM* ppavi, LPCWSTR szFile, DWORD fccType, LONG lParam, UINT mode,
                               CLSID* pclsidHandler);
ULONG AVIStreamRelease(PAVISTREAM pavi);
