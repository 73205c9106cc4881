// The profile manager: the profile XML text form read with its streams in order, the shipped
// profiles, and texts that are no valid profile refused with a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvantis/WmvProfileText.h"
#include "com/comptr.h"
#include "com/errorinfo.h"
#include "dshow/uuids.h"
#include "mfc/cstring.h"
#include "support/wmv_folders.h"
#include "wmf/wmprofiledata.h"
#include "wmf/wmsdk.h"

namespace {

// The manager is released on return, so the profile has to live on its own reference. The result
// code goes out through phr, and callers check it because the pointer is null on failure.
CComPtr<IWMProfile> Load(const std::wstring& text, HRESULT* phr) {
    CComPtr<IWMProfileManager> manager;
    EXPECT_EQ(WMCreateProfileManager(&manager), S_OK);
    CComPtr<IWMProfile> profile;
    *phr = manager->LoadProfileByData(text.c_str(), &profile);
    return profile;
}

std::wstring Wide(const std::string& s) {
    return CStringW::FromUtf8(s).str();
}

TEST(WmProfile, StreamsInTheOrderOfTheText) {
    HRESULT hr;
    CComPtr<IWMProfile> profile = Load(Wide(ProfileXml("640", "480")), &hr);
    ASSERT_EQ(hr, S_OK);
    DWORD count = 0;
    ASSERT_EQ(profile->GetStreamCount(&count), S_OK);
    ASSERT_EQ(count, 2u);
    // The expected rows are in the order of the text, so the index passed to GetStream also
    // selects the row here.
    const struct {
        GUID type;
        WORD number;
        DWORD bitrate;
        const wchar_t* name;
    } expected[] = {{MEDIATYPE_Audio, 1, 64000, L"Audio Stream"},
                    {MEDIATYPE_Video, 2, 500000, L"Video Stream"}};
    for (DWORD i = 0; i < count; ++i) {
        CComPtr<IWMStreamConfig> s;
        ASSERT_EQ(profile->GetStream(i, &s), S_OK);
        GUID type;
        WORD number = 0;
        DWORD bitrate = 0;
        s->GetStreamType(&type);
        s->GetStreamNumber(&number);
        s->GetBitrate(&bitrate);
        EXPECT_EQ(type, expected[i].type);
        EXPECT_EQ(number, expected[i].number);
        EXPECT_EQ(bitrate, expected[i].bitrate);
        // The name is fetched in two calls: a null buffer gives the length with its closing NUL,
        // and then the string of that length is filled. Comparing through c_str() drops the NUL
        // that is counted in the string's size.
        WORD cch = 0;
        ASSERT_EQ(s->GetStreamName(nullptr, &cch), S_OK);
        std::wstring name(cch, L'\0');
        ASSERT_EQ(s->GetStreamName(name.data(), &cch), S_OK);
        EXPECT_EQ(std::wstring(name.c_str()), expected[i].name);
    }
    // Indexes run from 0, so 2 is past the end of two streams. GetStreamByNumber takes the number
    // written in the text instead, and there 2 is the video stream.
    CComPtr<IWMStreamConfig> none;
    EXPECT_EQ(profile->GetStream(2, &none), E_INVALIDARG);
    CComPtr<IWMStreamConfig> byNumber;
    EXPECT_EQ(profile->GetStreamByNumber(2, &byNumber), S_OK);
    CComQIPtr<IWMProfileDescription> description(profile);
    ASSERT_TRUE(description);
    const WmStreamDescription& video = description->Description().streams[1];
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    EXPECT_EQ(video.compression, MAKEFOURCC('W', 'M', 'V', '2'));
    // Times are in units of 100 nanoseconds: 400000 is 40 ms, or 25 frames a second, and 20000000
    // is a key frame at least every 2 seconds.
    EXPECT_EQ(video.avgTimePerFrame, 400000);
    EXPECT_EQ(video.maxKeyFrameSpacing, 20000000);
    const WmStreamDescription& audio = description->Description().streams[0];
    EXPECT_EQ(audio.formatTag, 353);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.samplesPerSec, 44100u);
}

// Every shipped profile loads once its placeholders have a size: audio first, video second.
TEST(WmProfile, TheShippedProfilesLoad) {
    for (const char* name : {"wmv-any-size.prx", "wmv-320x240-300k.prx", "wmv-320x240-640k.prx",
                             "wmv-640x480-1000k.prx", "wmv-640x480-2000k.prx"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = ShippedProfile(name);
        ASSERT_FALSE(bytes.empty());
        // The order matters: bytes are decoded first, then the placeholders are replaced, and only
        // then is the text loaded. A placeholder left in would be refused as a bad biwidth or
        // biheight.
        std::wstring text = ReplaceImageSize(ProfileTextFromBytes(bytes.data(), bytes.size()), 176, 144);
        HRESULT hr;
        CComPtr<IWMProfile> profile = Load(text, &hr);
        ASSERT_EQ(hr, S_OK);
        CComQIPtr<IWMProfileDescription> d(profile);
        ASSERT_EQ(d->Description().streams.size(), 2u);
        EXPECT_FALSE(d->Description().streams[0].video);
        EXPECT_TRUE(d->Description().streams[1].video);
    }
}

TEST(WmProfile, ALeadingByteOrderMarkIsAccepted) {
    HRESULT hr;
    // The mark stands before the first tag, where other stray characters would make the XML
    // malformed.
    CComPtr<IWMProfile> profile = Load(L"\xFEFF" + Wide(ProfileXml("32", "32")), &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_NE(profile, nullptr);
}

struct BadText {
    const char* name;
    // The text is kept as UTF-8 and widened by the test just before loading.
    std::string text;
    std::string reason; // what the manager leaves as the thread's error information
};
// GoogleTest finds this overload by argument-dependent lookup and prints the short name instead of
// the whole structure.
void PrintTo(const BadText& t, std::ostream* os) {
    *os << t.name;
}

class WmProfileRefuses : public testing::TestWithParam<BadText> {};

// Only the first occurrence is replaced, so the closing tag needs a call of its own in the
// OtherRoot case. If from does not occur, find gives npos and replace throws std::out_of_range, so
// a case cannot silently go on with an unchanged text.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

// The cases below derive from this text by cutting or editing it, so it has to load itself; the
// test confirms that at its end.
const std::string kGood = ProfileXml("320", "240");

TEST_P(WmProfileRefuses, ATextThatIsNoValidProfile) {
    HRESULT hr;
    CComPtr<IWMProfile> profile = Load(Wide(GetParam().text), &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(profile, nullptr);
    // Why, for the caller to tell its user; taken once.
    CComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and clears it, which is why the second
    // call below gives S_FALSE and no object.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(info->GetDescription(&text), S_OK);
    EXPECT_EQ(CStringW(text).ToUtf8(), GetParam().reason);
    // The caller owns the BSTR it got from GetDescription and has to free it.
    SysFreeString(text);
    CComPtr<IErrorInfo> again;
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
    EXPECT_EQ(again, nullptr);
    // A later success leaves none.
    Load(Wide(kGood), &hr);
    EXPECT_EQ(hr, S_OK);
    // The pointer can be passed again because the earlier call left it null. Any reason found here
    // would come from the successful load.
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
}

// The expected reasons are compared exactly. The line and column in the XML cases depend on the
// layout that ProfileXml writes and on the parser's own wording, so a change to either needs new
// strings here. SameStreamNumberTwice turns number 2 into 1, which the first stream already has.
INSTANTIATE_TEST_SUITE_P(
    Texts, WmProfileRefuses,
    testing::Values(
        BadText{"Empty", "", "not well-formed XML at line 1, column 1: Document is empty"},
        BadText{"NotXml", "this is no profile",
                "not well-formed XML at line 1, column 1: Start tag expected, '<' not found"},
        BadText{"Unclosed", kGood.substr(0, kGood.size() / 2),
                "not well-formed XML at line 7, column 26: AttValue: \" or ' expected"},
        BadText{"OtherRoot", Replace(Replace(kGood, "<profile", "<template"), "</profile", "</template"),
                "no <profile> root element"},
        BadText{"NoStreams", "<profile version=\"589824\" name=\"x\"></profile>", "profile without streams"},
        BadText{"PlaceholderLeft", ProfileXml("%IMAGE_WIDTH%", "240"), "bad biwidth \"%IMAGE_WIDTH%\""},
        BadText{"ZeroHeight", ProfileXml("320", "0"), "bad biheight \"0\""},
        BadText{"NotANumber", ProfileXml("320px", "240"), "bad biwidth \"320px\""},
        BadText{"UnknownMajorType", Replace(kGood, "{73647561-", "{73747874-"),
                "stream of a major type other than audio or video"},
        BadText{"NoWaveFormat", Replace(kGood, "<waveformatex", "<wavefmt"),
                "audio stream without waveformatex"},
        BadText{"SameStreamNumberTwice", Replace(kGood, "streamnumber=\"2\"", "streamnumber=\"1\""),
                "stream number used twice"},
        BadText{"NoBitRate", ProfileXml("320", "240", "WMV2", 0), "bad dwbitrate \"0\""}),
    [](const testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

TEST(WmProfile, TheManagerAnswersItsOtherCallsPlainly) {
    CComPtr<IWMProfileManager> manager;
    ASSERT_EQ(WMCreateProfileManager(&manager), S_OK);
    EXPECT_EQ(WMCreateProfileManager(nullptr), E_POINTER);
    CComPtr<IWMProfile> profile;
    EXPECT_EQ(manager->LoadProfileByData(nullptr, &profile), E_POINTER);
    // This text has no streams and would be refused with E_INVALIDARG; getting E_POINTER shows
    // that the null result pointer is reported first.
    EXPECT_EQ(manager->LoadProfileByData(L"<profile/>", nullptr), E_POINTER);
    // The start value of 7 proves that the zero was written by the call.
    DWORD count = 7;
    EXPECT_EQ(manager->GetSystemProfileCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    // With no system profiles, index 0 is already out of range.
    EXPECT_EQ(manager->LoadSystemProfile(0, &profile), E_INVALIDARG);
}

// The text of a profile file: little-endian units up to the first NUL unit.
TEST(WmvProfileText, BytesBecomeTextUpToTheFirstNul) {
    // Each pair of bytes forms one unit, low byte first: 0x3A, 0x04 becomes 0x043A, and a single
    // byte left at the end is dropped. The surrogates 0xD83D and 0xDE00 join into one character:
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::wstring text;
    } cases[] = {
        {"plain", {'a', 0, 'b', 0}, L"ab"},
        {"mark kept",
         {0xFF, 0xFE, 'a', 0},
         L"\xFEFF"
         L"a"},
        {"odd last byte", {'a', 0, 'b'}, L"ab"},
        {"stops at NUL", {'a', 0, 0, 0, 'b', 0}, L"a"},
        {"high byte", {0xE9, 0x00, 0x3A, 0x04}, L"\x00E9\x043A"},
        {"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, std::wstring(1, wchar_t(0x1F600))},
        {"empty", {}, L""},
    };
    // The empty case may pass a null pointer, since data() of an empty vector can be null; the
    // length of 0 has to be enough.
    for (const auto& c : cases)
        EXPECT_EQ(ProfileTextFromBytes(c.bytes.data(), c.bytes.size()), c.text) << c.what;
}

TEST(WmvProfileText, PlaceholdersTakeTheFrameSize) {
    // Every occurrence is replaced, not just the first of each kind.
    EXPECT_EQ(ReplaceImageSize(L"w=%IMAGE_WIDTH% h=%IMAGE_HEIGHT% w=%IMAGE_WIDTH%", 640, 480),
              L"w=640 h=480 w=640");
    EXPECT_EQ(ReplaceImageSize(L"no placeholders", 640, 480), L"no placeholders");
    // Names match by exact case, so the lower-case one stays, and the number is written as given
    // even when negative: the size is not checked here but when the profile is loaded.
    EXPECT_EQ(ReplaceImageSize(L"%image_width% %IMAGE_HEIGHT%", 1, -2), L"%image_width% -2");
    // Two placeholders side by side must be read as two names, although their percent signs touch.
    EXPECT_EQ(ReplaceImageSize(L"%IMAGE_WIDTH%%IMAGE_WIDTH%", 7, 0), L"77");
}

} // namespace
