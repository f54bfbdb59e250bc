// What the module readers' fuzz targets check of any bytes: a reader gives a song whose orders name its
// patterns, whose patterns hold their rows of cells and whose cells name notes and instruments it has, or
// a refusal with a reason; and a song it gives imports as an XM that the intro's loader takes, or is
// refused by that check.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "tools/module/module_to_xm.h"
#include "tools/module/tracker_song.h"

namespace fuzz {

inline bool consistent(const music::XmSong& song) {
  if (song.channel_count == 0 || song.channel_count > music::max_channels || song.orders.empty() ||
      song.orders.size() > music::order_table_size || song.instruments.size() > music::max_instruments) {
    return false;
  }
  for (std::uint8_t order : song.orders) {
    if (order >= song.patterns.size()) return false;
  }
  for (const music::XmPattern& pattern : song.patterns) {
    if (pattern.cells.size() != std::size_t{pattern.rows} * song.channel_count) return false;
    for (const music::PatternCell& cell : pattern.cells) {
      const bool note = cell.note <= music::highest_note || cell.note == music::xm_note_key_off;
      if (!note || cell.instrument > song.instruments.size()) return false;
    }
  }
  for (const music::XmInstrument& instrument : song.instruments) {
    if (instrument.samples.size() > music::max_samples_per_instrument) return false;
    for (const music::XmSample& sample : instrument.samples) {
      if (sample.loop_bits && std::uint64_t{sample.loop_start} + sample.loop_length > sample.frames.size())
        return false;
    }
  }
  return true;
}

inline int check_reader(tools::tracker::TrackerRead (*read)(std::span<const std::uint8_t>), const std::uint8_t* data,
                        std::size_t size) {
  const tools::tracker::TrackerRead song = read({data, size});
  if (song.song ? !consistent(*song.song) : song.refusal.empty()) std::abort();
  if (!song.song) return 0;
  // The intro's loader bounds a song's cells by its file's size; an IT of many long, empty patterns on 64
  // channels can name more, and the import then says so rather than write a file the intro refuses.
  const tools::tracker::ModuleImport imported = tools::tracker::import_module({data, size});
  if (!imported.module && imported.refusal.rfind("the intro's loader refuses the converted module: ", 0) != 0) {
    std::abort();
  }
  return 0;
}

}  // namespace fuzz
