// libav's own messages (a codec's warnings, a muxer's errors) go to the process log instead of
// standard error: errors as errors (level 2), warnings and information as traces (level 0), and
// what libav's log level filters out nowhere. The route is set once, when the platform loads; a
// message written in pieces becomes one entry when its line ends.
#pragma once

// The process log's level for a message of libav's level (AV_LOG_ERROR, AV_LOG_WARNING ...): 2
// for an error or worse, 0 for the rest.
int PlatformLevelOfAvLevel(int avLevel);
