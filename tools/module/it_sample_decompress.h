// Impulse Tracker's compressed samples (IT 2.14, and IT 2.15 with its second delta), 8- and 16-bit.
//
// The data comes in blocks, each a 16-bit length and that many bytes, decoding to at most 32768 bytes of
// frames (32768 8-bit frames, 16384 16-bit ones). Within a block the frames are deltas of a width that
// changes as the data asks, read from the lowest bit of each byte up, and the delta coding starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tools::tracker {

struct DecompressedSample {
  std::vector<std::int16_t> frames;  // 8-bit frames as -128..127, 16-bit ones as they are
  std::size_t bytes_read = 0;        // how much of the data the blocks took
  bool complete = false;             // false when the data ended or broke before `frames` frames
};

// Decodes `frame_count` frames from `data`. Any bytes are safe: a block that claims more than the data
// holds, or a width the format never writes, ends the sample there with the frames decoded so far.
DecompressedSample decompress_it_sample(std::span<const std::uint8_t> data, std::uint32_t frame_count, bool sixteen_bit,
                                        bool second_delta);

}  // namespace tools::tracker
