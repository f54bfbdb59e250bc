// The MOD reader and the whole module import over any bytes: the reader gives a song whose every cell
// names an instrument it has and whose orders name its patterns, or a refusal; a song it gives converts to
// an XM that the intro's loader takes.
#include <cstdint>
#include <cstdlib>

#include "tools/module/mod_reader.h"
#include "tools/module/module_to_xm.h"

namespace {

bool consistent(const music::XmSong& song) {
  if (song.channel_count == 0 || song.orders.empty() || song.instruments.size() > music::max_instruments) return false;
  for (std::uint8_t order : song.orders) {
    if (order >= song.patterns.size()) return false;
  }
  for (const music::XmPattern& pattern : song.patterns) {
    if (pattern.cells.size() != std::size_t{pattern.rows} * song.channel_count) return false;
    for (const music::PatternCell& cell : pattern.cells) {
      if (cell.instrument > song.instruments.size() || cell.note > music::highest_note) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tools::tracker::TrackerRead read = tools::tracker::read_mod({data, size});
  if (read.song ? !consistent(*read.song) : read.refusal.empty()) std::abort();
  const tools::tracker::ModuleImport imported = tools::tracker::import_module({data, size});
  if (read.song && !imported.module) std::abort();
  return 0;
}
