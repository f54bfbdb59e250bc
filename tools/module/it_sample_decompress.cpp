// The IT sample decompressor: a bit reader over one block and the width changes of the three ranges of
// widths (small, middle and full).
#include "tools/module/it_sample_decompress.h"

#include <algorithm>

namespace tools::tracker {
namespace {

constexpr std::uint32_t block_bytes = 0x8000;

// Reads values of up to 17 bits from a block, lowest bit first. Past the block's end it reports failure.
class BlockBits {
 public:
  explicit BlockBits(std::span<const std::uint8_t> block) : block_(block) {}

  bool read(int width, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < width; ++i) {
      if (byte_ >= block_.size()) return false;
      value |= static_cast<std::uint32_t>(block_[byte_] >> bit_ & 1) << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++byte_;
      }
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> block_;
  std::size_t byte_ = 0;
  int bit_ = 0;
};

// The shape of the format for one frame width: 8-bit frames start at 9 bits a delta, 16-bit at 17.
struct Widths {
  int full;         // 9 or 17: the top bit set means a width change
  int change_bits;  // 3 or 4: the new width's bits after a small-width marker
  int frame_bits;   // 8 or 16
};

// Sign-extends the low `width` bits of a delta narrower than the frame. The sums wrap around as the
// frames' own width does, so they are kept unsigned.
std::uint32_t delta_of(std::uint32_t value, int width, const Widths& w) {
  if (width >= w.frame_bits) return value;
  const std::uint32_t sign = 1u << (width - 1);
  return (value ^ sign) - sign;
}

// One block: frames are appended to `out` until `count` are there. False when the block broke off.
bool decode_block(std::span<const std::uint8_t> block, std::uint32_t count, const Widths& w, bool second_delta,
                  std::vector<std::int16_t>& out) {
  BlockBits bits(block);
  int width = w.full;
  std::uint32_t first = 0, second = 0;
  for (std::uint32_t done = 0; done < count;) {
    // A width the format never writes means broken data.
    if (width < 1 || width > w.full) return false;
    std::uint32_t value = 0;
    if (!bits.read(width, value)) return false;
    if (width < 7) {
      // Small widths: the value 1 << (width - 1) marks a change, the new width following in a few bits.
      if (value == 1u << (width - 1)) {
        std::uint32_t next = 0;
        if (!bits.read(w.change_bits, next)) return false;
        ++next;
        width = static_cast<int>(next) < width ? static_cast<int>(next) : static_cast<int>(next) + 1;
        continue;
      }
    } else if (width < w.full) {
      // Middle widths: the values just below the top of the range mark changes.
      const std::uint32_t border = (((1u << w.frame_bits) - 1) >> (w.full - width)) - (w.frame_bits == 8 ? 4 : 8);
      if (value > border && value <= border + (w.frame_bits == 8 ? 8 : 16)) {
        value -= border;
        width = static_cast<int>(value) < width ? static_cast<int>(value) : static_cast<int>(value) + 1;
        continue;
      }
    } else if (value & 1u << (w.full - 1)) {
      // Full width: the top bit marks a change to the width in the low byte, plus one.
      width = static_cast<int>((value + 1) & 0xFF);
      continue;
    }
    first += delta_of(value, width, w);
    second += first;
    const std::uint32_t frame = second_delta ? second : first;
    out.push_back(w.frame_bits == 8 ? static_cast<std::int8_t>(static_cast<std::uint8_t>(frame))
                                    : static_cast<std::int16_t>(static_cast<std::uint16_t>(frame)));
    ++done;
  }
  return true;
}

}  // namespace

DecompressedSample decompress_it_sample(std::span<const std::uint8_t> data, std::uint32_t frame_count, bool sixteen_bit,
                                        bool second_delta) {
  const Widths w = sixteen_bit ? Widths{17, 4, 16} : Widths{9, 3, 8};
  const std::uint32_t frames_per_block = sixteen_bit ? block_bytes / 2 : block_bytes;
  DecompressedSample sample;
  sample.frames.reserve(std::min<std::size_t>(frame_count, data.size() * 8));
  std::size_t at = 0;
  while (sample.frames.size() < frame_count) {
    if (data.size() - at < 2) return sample;
    const std::size_t length = data[at] | std::size_t{data[at + 1]} << 8;
    at += 2;
    if (length > data.size() - at) return sample;
    const std::uint32_t count =
        std::min<std::uint32_t>(frames_per_block, frame_count - static_cast<std::uint32_t>(sample.frames.size()));
    const bool whole = decode_block(data.subspan(at, length), count, w, second_delta, sample.frames);
    at += length;
    sample.bytes_read = at;
    if (!whole) return sample;
  }
  sample.complete = true;
  return sample;
}

}  // namespace tools::tracker
