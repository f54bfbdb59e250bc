// Conversions shared by the module readers.
#include "tools/module/tracker_song.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace tools::tracker {
namespace {

// The replay's Amiga periods are four times the Amiga's own: 13.375 x 2^((132 - n) / 12) for note n
// counted from 0.
constexpr double replay_period_base = 13.375;
constexpr int replay_top_note = 132;
constexpr double c4_rate = 8363;
constexpr int finetune_steps = 128;

}  // namespace

std::uint8_t xm_note_of_amiga_period(int period) {
  if (period <= 0) return 0;
  const double note = replay_top_note - 12 * std::log2(4.0 * period / replay_period_base);
  const long nearest = std::lround(note);
  return static_cast<std::uint8_t>(std::clamp<long>(nearest + 1, 1, music::highest_note));
}

SamplePitch pitch_of_rate(double hz_at_middle_c) {
  if (!(hz_at_middle_c > 0)) return {};
  const long steps = std::lround(12.0 * finetune_steps * std::log2(hz_at_middle_c / c4_rate));
  const long semitones = std::clamp<long>(std::lround(static_cast<double>(steps) / finetune_steps), -96, 95);
  const long finetune = std::clamp<long>(steps - semitones * finetune_steps, -128, 127);
  return {static_cast<std::int8_t>(semitones), static_cast<std::int8_t>(finetune)};
}

void give_channels_their_panning(music::XmSong& song, const std::vector<int>& channel_panning,
                                 const std::vector<bool>& own_panning, ConversionReport& report) {
  const std::size_t original_count = song.instruments.size();
  std::vector<int> first_panning(original_count, -1);
  std::map<std::pair<int, int>, int> copies;  // (instrument, panning) -> instrument number of its copy
  for (std::size_t p = 0; p < song.patterns.size(); ++p) {
    music::XmPattern& pattern = song.patterns[p];
    for (std::size_t i = 0; i < pattern.cells.size(); ++i) {
      music::PatternCell& cell = pattern.cells[i];
      const int channel = static_cast<int>(i % song.channel_count);
      if (cell.instrument == 0 || cell.instrument > original_count) continue;
      const int index = cell.instrument - 1;
      if (!own_panning.empty() && own_panning[index]) continue;
      const int panning = channel_panning[channel];
      if (first_panning[index] < 0) first_panning[index] = panning;
      if (panning == first_panning[index]) continue;
      const auto key = std::make_pair(index, panning);
      auto found = copies.find(key);
      if (found == copies.end()) {
        if (song.instruments.size() >= static_cast<std::size_t>(music::max_instruments)) {
          report.add("channel panning of instrument " + std::to_string(index + 1),
                     "kept the instrument's first panning: no room for more instruments",
                     cell_place(static_cast<int>(p), static_cast<int>(i / song.channel_count), channel));
          continue;
        }
        music::XmInstrument copy = song.instruments[index];
        for (music::XmSample& sample : copy.samples) sample.panning = static_cast<std::uint8_t>(panning);
        song.instruments.push_back(std::move(copy));
        found = copies.emplace(key, static_cast<int>(song.instruments.size())).first;
      }
      cell.instrument = static_cast<std::uint8_t>(found->second);
    }
  }
  for (std::size_t i = 0; i < original_count; ++i) {
    if (first_panning[i] < 0) continue;
    for (music::XmSample& sample : song.instruments[i].samples) sample.panning = static_cast<std::uint8_t>(first_panning[i]);
  }
}

std::string hex_byte(std::uint8_t value) {
  const char digits[] = "0123456789ABCDEF";
  return {digits[value >> 4], digits[value & 15]};
}

}  // namespace tools::tracker
