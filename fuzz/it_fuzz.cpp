// The IT reader, its sample decompressor and the whole module import over any bytes (tracker_fuzz.h says
// what is checked of a song). The decompressor also reads the bytes as a compressed sample on its own,
// 8- and 16-bit, IT 2.14 and 2.15: it never gives more frames than asked nor takes more bytes than given.
#include <cstdlib>

#include "fuzz/tracker_fuzz.h"
#include "tools/module/it_reader.h"
#include "tools/module/it_sample_decompress.h"

namespace {

constexpr std::uint32_t frames_asked = 70000;  // more than two blocks of 8-bit frames

void check_decompressor(const std::uint8_t* data, std::size_t size) {
  for (const bool sixteen_bit : {false, true}) {
    const auto sample = tools::tracker::decompress_it_sample({data, size}, frames_asked, sixteen_bit, (size & 1) != 0);
    if (sample.frames.size() > frames_asked || sample.bytes_read > size) std::abort();
    if (sample.complete != (sample.frames.size() == frames_asked)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_decompressor(data, size);
  return fuzz::check_reader(tools::tracker::read_it, data, size);
}
