// dvdauthor run from argument vectors: one title from an MPEG file, then the table of contents,
// into <outputFolder>/VIDEO_TS.
#pragma once
#include <string>

// The TV system that a title set's IFO records in its video attributes: "PAL", "NTSC", or empty
// when the file is no title-set IFO.
std::string TvSystemOfTitleSetIfo(const std::string& ifoPath);

// Authors the title and the table of contents. programFolder is searched for dvdauthor before
// PATH. false, with the reason, when dvdauthor is missing or fails.
bool AuthorDvdVideo(const std::string& mpegPath, const std::string& outputFolder,
                    const std::string& programFolder, std::string* why);
