/*
 * Points the two data folder variables at private folders for a test and produces the profile
 * files that go into them. The constructor saves each old value and sets the new one, the Put
 * methods write below those folders, and the destructor puts the old values back. The environment
 * belongs to the whole process, so objects whose lives overlap must end in reverse order of
 * creation.
 */
#include "support/wmv_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
std::optional<std::string> Swap(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    std::optional<std::string> saved;
    // The value is copied before setenv, which may invalidate the pointer from getenv. An empty
    // optional means the variable was unset, as distinct from set to an empty text.
    if (old) saved = old;
    setenv(name, value.c_str(), 1);
    return saved;
}
void Restore(const char* name, const std::optional<std::string>& old) {
    if (old)
        setenv(name, old->c_str(), 1);
    else
        unsetenv(name);
}
void Put(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(folder);
    // The name is appended directly, so folder must end in a separator; an existing file is
    // overwritten.
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

ScopedWmvFolders::ScopedWmvFolders() {
    m_oldUser = Swap("XDG_DATA_HOME", m_user.path());
    m_oldCommon = Swap("ORVANTIS_COMMON_APPDATA", m_common.path());
}

ScopedWmvFolders::~ScopedWmvFolders() {
    // This runs before the TempFolder members are destroyed, so the variables stop naming the
    // private folders first.
    Restore("XDG_DATA_HOME", m_oldUser);
    Restore("ORVANTIS_COMMON_APPDATA", m_oldCommon);
}

void ScopedWmvFolders::PutUser(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Put(UserProfiles(), name, bytes);
}

void ScopedWmvFolders::PutCommon(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Put(CommonProfiles(), name, bytes);
}

std::vector<uint8_t> Utf16Le(const std::string& ascii, bool bom) {
    std::vector<uint8_t> out;
    if (bom) out = {0xFF, 0xFE};
    for (char c : ascii) {
        // Each char becomes one code unit with a zero high byte, 'A' giving 41 00, which is right
        // for ASCII only.
        out.push_back(uint8_t(c));
        out.push_back(0);
    }
    return out;
}

// The texts go into the attributes unescaped, which lets placeholders through as they are. The
// video bit rate appears twice, on the stream and in its format. audioFormatTag changes only
// wFormatTag: the subtype stays at 0x161, which is 353, so any other value makes the two disagree.
std::string ProfileXml(const std::string& width, const std::string& height, const std::string& compression,
                       int videoBitrate, int audioFormatTag) {
    const std::string vbit = std::to_string(videoBitrate);
    return "<profile version=\"589824\" storageformat=\"1\" name=\"Test\" description=\"A test profile\">\r\n"
           " <streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\""
           " streamname=\"Audio Stream\" inputname=\"Audio409\" bitrate=\"64000\" bufferwindow=\"3000\">\r\n"
           "  <wmmediatype subtype=\"{00000161-0000-0010-8000-00AA00389B71}\" bfixedsizesamples=\"1\">\r\n"
           "   <waveformatex wFormatTag=\"" +
           std::to_string(audioFormatTag) +
           "\" nChannels=\"2\" nSamplesPerSec=\"44100\" nAvgBytesPerSec=\"8000\""
           " nBlockAlign=\"2973\" wBitsPerSample=\"16\"/>\r\n"
           "  </wmmediatype>\r\n"
           " </streamconfig>\r\n"
           " <streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"2\""
           " streamname=\"Video Stream\" inputname=\"Video409\" bitrate=\"" +
           vbit +
           "\" bufferwindow=\"5000\">\r\n"
           "  <videomediaprops maxkeyframespacing=\"20000000\" quality=\"75\"/>\r\n"
           "  <wmmediatype subtype=\"{32564D57-0000-0010-8000-00AA00389B71}\" btemporalcompression=\"1\">\r\n"
           "   <videoinfoheader dwbitrate=\"" +
           vbit +
           "\" avgtimeperframe=\"400000\">\r\n"
           "    <bitmapinfoheader biwidth=\"" +
           width + "\" biheight=\"" + height + "\" biplanes=\"1\" bibitcount=\"24\" bicompression=\"" +
           compression +
           "\"/>\r\n"
           "   </videoinfoheader>\r\n"
           "  </wmmediatype>\r\n"
           " </streamconfig>\r\n"
           "</profile>\r\n";
}

std::string ShippedCommonData() {
    // The build folder is fixed at compile time, so the working directory of the test does not
    // matter.
    return std::string(ORVANTIS_BUILD_DIR) + "/share";
}

std::vector<uint8_t> ShippedProfile(const std::string& name) {
    return ReadFileBytes(ShippedCommonData() + "/Torvel/WMVConfig/" + name);
}
