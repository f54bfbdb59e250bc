// Reads a Scream Tracker 3 module (S3M) and converts it to an XM song for the intro's replay: its sample
// channels in their order and panning, its orders without the skip markers, notes and volumes as the
// XM's, and its letter effects with Scream Tracker's shared parameter memory followed.
#pragma once

#include <cstdint>
#include <span>

#include "tools/module/tracker_song.h"

namespace tools::tracker {

// Whether the bytes carry the S3M signature "SCRM" at offset 44.
bool looks_like_s3m(std::span<const std::uint8_t> bytes);

// The song, or the reason nothing can play. Any bytes are safe: every offset is checked.
TrackerRead read_s3m(std::span<const std::uint8_t> bytes);

}  // namespace tools::tracker
