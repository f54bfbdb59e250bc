// Reads a ProTracker-style MOD (M.K., M!K!, FLT4/FLT8, xCHN, xxCH and the other channel tags, and
// 15-sample Soundtracker files) and converts it to an XM song that the intro's replay plays as the
// original sounds: Amiga periods, the Amiga's left-right-right-left channels, effects whose parameter 0
// means "nothing" in a MOD but "again" in an XM made explicit.
#pragma once

#include <cstdint>
#include <span>

#include "tools/module/tracker_song.h"

namespace tools::tracker {

// Whether the bytes carry a MOD channel tag at offset 1080 or look like a 15-sample Soundtracker file.
bool looks_like_mod(std::span<const std::uint8_t> bytes);

// The song, or the reason nothing can play. Any bytes are safe: every offset is checked.
TrackerRead read_mod(std::span<const std::uint8_t> bytes);

}  // namespace tools::tracker
