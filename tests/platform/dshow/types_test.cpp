// The identifiers and format blocks that files and other components read by value.
#include <gtest/gtest.h>

#include <cstring>

#include "dshow/dshow.h"
#include "dshow/mediatype.h"

namespace {

// Pins down values and layouts that must match Windows exactly, because other components compare
// or read them as raw data. Identifiers are checked through their text form and format blocks
// through fixed byte offsets. The media type tests then cover who owns the format block and how a
// partly filled type is matched against a full one.
struct NamedGuid {
    const GUID& id;
    const wchar_t* text;
};

TEST(DshowIds, HaveTheirWindowsValues) {
    const NamedGuid table[] = {
        {MEDIATYPE_Video, L"{73646976-0000-0010-8000-00AA00389B71}"},
        {MEDIATYPE_Audio, L"{73647561-0000-0010-8000-00AA00389B71}"},
        {MEDIATYPE_Stream, L"{E436EB83-524F-11CE-9F53-0020AF0BA770}"},
        {MEDIASUBTYPE_RGB24, L"{E436EB7D-524F-11CE-9F53-0020AF0BA770}"},
        {MEDIASUBTYPE_RGB32, L"{E436EB7E-524F-11CE-9F53-0020AF0BA770}"},
        {MEDIASUBTYPE_YUY2, L"{32595559-0000-0010-8000-00AA00389B71}"},
        {MEDIASUBTYPE_I420, L"{30323449-0000-0010-8000-00AA00389B71}"},
        {MEDIASUBTYPE_IYUV, L"{56555949-0000-0010-8000-00AA00389B71}"},
        {MEDIASUBTYPE_PCM, L"{00000001-0000-0010-8000-00AA00389B71}"},
        {MEDIASUBTYPE_MPEG1Packet, L"{E436EB80-524F-11CE-9F53-0020AF0BA770}"},
        {MEDIASUBTYPE_Avi, L"{E436EB88-524F-11CE-9F53-0020AF0BA770}"},
        {FORMAT_None, L"{0F6417D6-C318-11D0-A43F-00A0C9223196}"},
        {FORMAT_VideoInfo, L"{05589F80-C356-11CE-BF01-00AA0055595A}"},
        {FORMAT_VideoInfo2, L"{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}"},
        {FORMAT_WaveFormatEx, L"{05589F81-C356-11CE-BF01-00AA0055595A}"},
        {FORMAT_MPEGVideo, L"{05589F82-C356-11CE-BF01-00AA0055595A}"},
        {FORMAT_MPEG2Video, L"{E06D80E3-DB46-11CF-B4D1-00805F6CBBEA}"},
        {CLSID_FilterGraph, L"{E436EBB3-524F-11CE-9F53-0020AF0BA770}"},
        {CLSID_SystemDeviceEnum, L"{62BE5D10-60EB-11D0-BD3B-00A0C911CE86}"},
        {CLSID_VideoCompressorCategory, L"{33D9A760-90C8-11D0-BD43-00A0C911CE86}"},
        {CLSID_AudioCompressorCategory, L"{33D9A761-90C8-11D0-BD43-00A0C911CE86}"},
        {CLSID_LegacyAmFilterCategory, L"{083863F1-70DE-11D0-BD40-00A0C911CE86}"},
        {CLSID_AviDest, L"{E2510970-F137-11CE-8B67-00AA00A3F1A6}"},
        {CLSID_FileWriter, L"{8596E5F0-0DA5-11D0-BD21-00A0C911CE86}"},
        {CLSID_NullRenderer, L"{C1F400A4-3F08-11D3-9F0B-006008039E37}"},
        {CLSID_WMAsfWriter, L"{7C23220E-55BB-11D3-8B16-00C04FB6BD3D}"},
        {IID_IBaseFilter, L"{56A86895-0AD4-11CE-B03A-0020AF0BA770}"},
        {IID_IGraphBuilder, L"{56A868A9-0AD4-11CE-B03A-0020AF0BA770}"},
        {IID_IFileSinkFilter, L"{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}"},
        {TIME_FORMAT_MEDIA_TIME, L"{7B785574-8C82-11CF-BC0C-00AA00AC74F6}"},
    };
    for (const NamedGuid& g : table)
        EXPECT_EQ(GuidToString(g.id), g.text);
    // FOURCCMap puts the code into the first field of a fixed base GUID: 1 gives 00000001-..., and
    // 'YUY2' gives 32595559-..., with 'Y' (0x59) as the lowest byte.
    EXPECT_EQ(FOURCCMap(WAVE_FORMAT_PCM), MEDIASUBTYPE_PCM);
    EXPECT_EQ(FOURCCMap(MAKEFOURCC('Y', 'U', 'Y', '2')), MEDIASUBTYPE_YUY2);
}

TEST(DshowFormats, FrameSizeSitsWhereReadersLookForIt) {
    // Readers take the width and height straight from the format bytes.
    VIDEOINFOHEADER vih = {};
    vih.bmiHeader.biWidth = 320;
    // Negative, so that the sign is seen to survive the raw read as well.
    vih.bmiHeader.biHeight = -240;
    VIDEOINFOHEADER2 vih2 = {};
    vih2.bmiHeader.biWidth = 640;
    vih2.bmiHeader.biHeight = 480;
    // Copies the four bytes out instead of casting the pointer, which avoids any trouble with
    // alignment or aliasing.
    auto at = [](const void* p, size_t off) {
        int32_t v;
        std::memcpy(&v, static_cast<const BYTE*>(p) + off, 4);
        return v;
    };
    // The bitmap header starts at byte 48 and its width follows the 4-byte biSize, hence 52, with
    // the height at 56. In the second structure the header starts at 72, which gives 76 and 80.
    EXPECT_EQ(at(&vih, 52), 320);
    EXPECT_EQ(at(&vih, 56), -240);
    EXPECT_EQ(at(&vih2, 76), 640);
    EXPECT_EQ(at(&vih2, 80), 480);
    // Natural alignment would round the structure up to 20 bytes, so this holds only while it is
    // packed.
    EXPECT_EQ(sizeof(WAVEFORMATEX), 18u);
}

TEST(DshowMediaType, CopiesOwnTheirFormat) {
    // The values agree with each other: 2 channels of 16 bits make 4 bytes a block, and 44100
    // blocks make 176400 bytes a second. The final 7 is an extra size that plain PCM should not
    // have.
    WAVEFORMATEX wfx = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 7};
    CMediaType mt;
    ASSERT_EQ(CreateAudioMediaType(&wfx, &mt, TRUE), S_OK);
    EXPECT_EQ(*mt.Type(), MEDIATYPE_Audio);
    EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_PCM);
    EXPECT_EQ(*mt.FormatType(), FORMAT_WaveFormatEx);
    EXPECT_EQ(mt.GetSampleSize(), 4u);
    // 18 is the bare structure; the 7 extra bytes claimed above are not added.
    ASSERT_EQ(mt.FormatLength(), 18u);
    EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(mt.Format())->cbSize, 0); // PCM carries no extra bytes

    CMediaType copy(mt);
    EXPECT_TRUE(copy == mt);
    // Equal content in different memory: each media type has a format block of its own, so freeing
    // one leaves the other intact.
    EXPECT_NE(copy.Format(), mt.Format());
    AM_MEDIA_TYPE* heap = CreateMediaType(&mt);
    ASSERT_NE(heap, nullptr);
    // The temporary makes its own copy of the format, so heap still has to be deleted afterwards.
    EXPECT_TRUE(CMediaType(*heap) == mt);
    DeleteMediaType(heap);
    // A null pointer must be accepted and do nothing.
    DeleteMediaType(nullptr);

    mt.InitMediaType();
    EXPECT_EQ(mt.Format(), nullptr);
    EXPECT_EQ(*mt.Type(), GUID_NULL);
    // The state after a reset is a fixed sample size of 1 byte, with no type and no format.
    EXPECT_TRUE(mt.IsFixedSize());
    EXPECT_EQ(mt.GetSampleSize(), 1u);
    EXPECT_NE(mt.AllocFormatBuffer(88), nullptr);
    EXPECT_EQ(mt.FormatLength(), 88u);
    mt.ResetFormatBuffer();
    EXPECT_EQ(mt.FormatLength(), 0u);
}

TEST(DshowMediaType, PartialTypesMatchWhatTheySet) {
    CMediaType full(&MEDIATYPE_Video);
    full.SetSubtype(&MEDIASUBTYPE_RGB32);
    full.SetFormatType(&FORMAT_VideoInfo);
    full.AllocFormatBuffer(sizeof(VIDEOINFOHEADER));
    CMediaType partial(&MEDIATYPE_Video);
    // Only the major type is set here; subtype and format type are still GUID_NULL.
    EXPECT_TRUE(partial.IsPartiallySpecified());
    EXPECT_FALSE(full.IsPartiallySpecified());
    // Fields left at GUID_NULL match anything, so the equal major type is enough.
    EXPECT_TRUE(full.MatchesPartial(&partial));
    partial.SetSubtype(&MEDIASUBTYPE_RGB24);
    // Now that the subtype is set it has to match, and RGB24 is not RGB32.
    EXPECT_FALSE(full.MatchesPartial(&partial));
}

} // namespace
