// The MOD reader and the whole module import over any bytes (tracker_fuzz.h says what is checked).
#include "fuzz/tracker_fuzz.h"
#include "tools/module/mod_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::check_reader(tools::tracker::read_mod, data, size);
}
