// <uuids.h> alone: DirectShow's types, format types, time formats, categories and classes.
#include <uuids.h>

bool UsesUuids(const GUID& major, const GUID& sub, const GUID& format) {
    return (major == MEDIATYPE_Video && sub == MEDIASUBTYPE_RGB32 && format == FORMAT_VideoInfo) ||
           (major == MEDIATYPE_Audio && sub == MEDIASUBTYPE_PCM && format == FORMAT_WaveFormatEx) ||
           major == TIME_FORMAT_FRAME || major == CLSID_FilterGraph || major == CLSID_NullRenderer ||
           major == CLSID_VideoCompressorCategory;
}
