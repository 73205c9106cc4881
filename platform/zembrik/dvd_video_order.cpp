#include "zembrik/dvd_video_order.h"

#include <cctype>

namespace {
constexpr int kTop = 1000000;

// Rank of an IFO, VOB k or BUP within its group: IFO, VOB 0 to 9, BUP.
int RankIn(const std::string& ext, int vob) {
    if (ext == "IFO") return 0;
    if (ext == "VOB") return 1 + vob;
    if (ext == "BUP") return 11;
    return -1;
}
} // namespace

int DvdVideoSortWeight(const std::string& name) {
    if (name.size() != 12 || name[8] != '.') return 0;
    const std::string ext = name.substr(9);
    if (name.compare(0, 8, "VIDEO_TS") == 0) {
        if (ext == "VOB") return kTop - 1; // the manager's menu VOB lies between its IFO and BUP
        const int rank = RankIn(ext, 0);
        return rank < 0 ? 0 : kTop - (rank == 0 ? 0 : 2);
    }
    // VTS_nn_k.EXT
    if (name.compare(0, 4, "VTS_") != 0 || name[6] != '_' || !std::isdigit((unsigned char)name[4]) ||
        !std::isdigit((unsigned char)name[5]) || !std::isdigit((unsigned char)name[7]))
        return 0;
    const int set = (name[4] - '0') * 10 + (name[5] - '0');
    const int part = name[7] - '0';
    if (set < 1) return 0;
    if (ext != "VOB" && part != 0) return 0;
    const int rank = RankIn(ext, part);
    if (rank < 0) return 0;
    return kTop - 100 - set * 20 - rank;
}
