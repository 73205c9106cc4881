// What the writer needs of a Windows Media profile, read from its XML text form.
//
// The text form (as the profile files, .prx, hold it):
//
//   <profile version="589824" name="..." description="...">
//     <streamconfig majortype="{73647561-0000-0010-8000-00AA00389B71}" streamnumber="1"
//                   streamname="Audio Stream" inputname="Audio409" bitrate="64000" bufferwindow="3000">
//       <wmmediatype subtype="{00000161-0000-0010-8000-00AA00389B71}" ...>
//         <waveformatex wFormatTag="353" nChannels="2" nSamplesPerSec="44100" nAvgBytesPerSec="8000"
//                       nBlockAlign="2973" wBitsPerSample="16"/>
//       </wmmediatype>
//     </streamconfig>
//     <streamconfig majortype="{73646976-0000-0010-8000-00AA00389B71}" streamnumber="2" ...
//     bitrate="1000000">
//       <videomediaprops maxkeyframespacing="80000000" quality="75"/>
//       <wmmediatype subtype="{32564D57-0000-0010-8000-00AA00389B71}" ...>
//         <videoinfoheader dwbitrate="1000000" avgtimeperframe="400000">
//           <bitmapinfoheader biwidth="640" biheight="480" bicompression="WMV2" .../>
//         </videoinfoheader>
//       </wmmediatype>
//     </streamconfig>
//   </profile>
//
// Element and attribute names are matched without regard to case; numbers are decimal (or
// 0x-prefixed hexadecimal); elements the writer has no use for are passed over.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "com/unknown.h"

struct WmStreamDescription {
    bool video = false;
    GUID majortype{}, subtype{};
    uint16_t number = 0;
    std::wstring name, connectionName;
    uint32_t bitrate = 0;      // bits per second
    uint32_t bufferWindow = 0; // milliseconds
    // Audio (waveformatex).
    uint16_t formatTag = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
    uint32_t samplesPerSec = 0, avgBytesPerSec = 0;
    // Video (videoinfoheader, bitmapinfoheader, videomediaprops).
    int32_t width = 0, height = 0;
    uint32_t compression = 0;       // the FOURCC, e.g. 'WMV2'
    int64_t avgTimePerFrame = 0;    // 100-ns units; 0 when not given
    int64_t maxKeyFrameSpacing = 0; // 100-ns units; 0 when not given
    uint32_t quality = 0;
};

struct WmProfileDescription {
    uint32_t version = 0;
    std::wstring name, description;
    std::vector<WmStreamDescription> streams; // in the order of the text
};

// Reads a profile from its text (UTF-8, an optional byte-order mark first). false, with the
// reason in *why, for a text that is no well-formed XML, has no <profile> root, no stream, or a
// stream without the values a writer needs (a known major type, a stream number from 1 to 127
// used once, a bit rate, the audio's channels and rate, the video's size and compression).
bool ParseWmProfile(const std::string& utf8, WmProfileDescription* profile, std::string* why);

// The profile objects of this platform also answer this interface, through which the ASF
// writer reads the whole description.
// {5E8A2C61-3B7D-4F0E-9A41-6C2D8E1F0B37}
DEFINE_GUID(IID_IWMProfileDescription, 0x5E8A2C61, 0x3B7D, 0x4F0E, 0x9A, 0x41, 0x6C, 0x2D, 0x8E, 0x1F, 0x0B,
            0x37);
struct IWMProfileDescription : IUnknown {
    ORVANTIS_IID(IID_IWMProfileDescription)
    virtual const WmProfileDescription& Description() = 0;
};
