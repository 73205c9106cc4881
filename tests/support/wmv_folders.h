// The two WMV profile folders of a test: the user's and the all-users data folders pointed at
// private folders through the environment (XDG_DATA_HOME, ORVANTIS_COMMON_APPDATA) for the
// life of the object, and the profile texts a test puts there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

class ScopedWmvFolders {
  public:
    ScopedWmvFolders();
    ~ScopedWmvFolders();
    ScopedWmvFolders(const ScopedWmvFolders&) = delete;
    ScopedWmvFolders& operator=(const ScopedWmvFolders&) = delete;

    // The data folders (without the profile folder's levels).
    std::string UserData() const { return m_user.path(); }
    std::string CommonData() const { return m_common.path(); }
    // The profile folders, with a trailing separator: ".../Torvel/WMVConfig/".
    std::string UserProfiles() const { return UserData() + "/Torvel/WMVConfig/"; }
    std::string CommonProfiles() const { return CommonData() + "/Torvel/WMVConfig/"; }

    // Writes a profile file (made with its folders) into either folder.
    void PutUser(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void PutCommon(const std::string& name, const std::vector<uint8_t>& bytes) const;

  private:
    TempFolder m_user, m_common;
    std::optional<std::string> m_oldUser, m_oldCommon;
};

// The text as UTF-16 little-endian bytes, with a byte-order mark first when asked.
std::vector<uint8_t> Utf16Le(const std::string& ascii, bool bom = false);
// A profile text: WMA 2 stereo at 44,100 Hz first, then video of the given size and compression
// ("WMV2", "WMV1", ...), or "%IMAGE_WIDTH%"-style texts for the size.
std::string ProfileXml(const std::string& width, const std::string& height,
                       const std::string& compression = "WMV2", int videoBitrate = 500000,
                       int audioFormatTag = 353);
// A shipped profile file of the build tree, as its bytes.
std::vector<uint8_t> ShippedProfile(const std::string& name);
std::string ShippedCommonData();
