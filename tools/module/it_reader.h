// Reads an Impulse Tracker module (IT) and converts it to an XM song for the intro's replay: its channels
// up to the last one used, at their panning; samples (compressed or not, 8- or 16-bit) with their rates
// and loops; instruments with their keyboards, volume and panning envelopes and fadeout; patterns of up
// to 200 rows with their volume column; and the letter effects with Impulse Tracker's memories followed.
// What XM cannot hold (new-note actions, filters, pitch envelopes, channel volumes) is named in the
// report.
#pragma once

#include <cstdint>
#include <span>

#include "tools/module/tracker_song.h"

namespace tools::tracker {

// Whether the bytes begin with the IT signature "IMPM".
bool looks_like_it(std::span<const std::uint8_t> bytes);

// The song, or the reason nothing can play. Any bytes are safe: every offset is checked.
TrackerRead read_it(std::span<const std::uint8_t> bytes);

}  // namespace tools::tracker
