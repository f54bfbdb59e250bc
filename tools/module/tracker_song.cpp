// Conversions shared by the module readers.
#include "tools/module/tracker_song.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "music/effects.h"

namespace tools::tracker {
namespace {

// The replay's Amiga periods are four times the Amiga's own: 13.375 x 2^((132 - n) / 12) for note n
// counted from 0.
constexpr double replay_period_base = 13.375;
// The top note of the period formula above: a period equal to 13.375 / 4 would be note 132.
constexpr int replay_top_note = 132;
// The rate in Hz that a sample with relative note 0 and finetune 0 plays at the XM's C-4; pitches
// are measured against it.
constexpr double c4_rate = 8363;
// Finetune counts 128 steps to a semitone, so a pitch is first reckoned in 1/128 semitones.
constexpr int finetune_steps = 128;
// The global volume every XM starts at.
constexpr int full_global_volume = 64;

}  // namespace

std::uint8_t xm_note_of_amiga_period(int period) {
  // A period of zero or below stands for no note, which is cell note 0.
  if (period <= 0) return 0;
  // Worked for period 428: 4 x 428 / 13.375 = 128 = 2^7, so 132 - 12 x 7 = 48; adding 1 makes it
  // 49, because cell notes count from 1 and 0 means no note.
  const double note = replay_top_note - 12 * std::log2(4.0 * period / replay_period_base);
  const long nearest = std::lround(note);
  // Very short periods clamp to the highest note and very long ones to note 1, so a valid period
  // never becomes "no note".
  return static_cast<std::uint8_t>(std::clamp<long>(nearest + 1, 1, music::highest_note));
}

SamplePitch pitch_of_rate(double hz_at_middle_c) {
  // Written as a negated comparison so that NaN is refused along with zero and negative rates; all
  // of them give pitch 0/0.
  if (!(hz_at_middle_c > 0)) return {};
  // The whole pitch in 1/128 semitones; for 16726 Hz, twice 8363, log2 is 1, giving 12 x 128 =
  // 1536 steps.
  const long steps = std::lround(12.0 * finetune_steps * std::log2(hz_at_middle_c / c4_rate));
  // Rounding to the nearest semitone keeps the remainder near -64..64; the clamp keeps the note
  // within the int8 relative-note range.
  const long semitones = std::clamp<long>(std::lround(static_cast<double>(steps) / finetune_steps), -96, 95);
  // The remainder becomes the finetune (1536 - 12 x 128 = 0 for the example). It grows only when
  // the semitones were clamped, and then it is held to the int8 range.
  const long finetune = std::clamp<long>(steps - semitones * finetune_steps, -128, 127);
  return {static_cast<std::int8_t>(semitones), static_cast<std::int8_t>(finetune)};
}

void give_channels_their_panning(music::XmSong& song, const std::vector<int>& channel_panning,
                                 const std::vector<bool>& own_panning, ConversionReport& report) {
  // Only instruments that exist before any copies are added are considered. Cell numbers above
  // this count are skipped.
  const std::size_t original_count = song.instruments.size();
  // -1 means the instrument has not yet been played on any channel.
  std::vector<int> first_panning(original_count, -1);
  // One copy per (instrument, panning) pair: later notes at the same panning reuse it instead of
  // adding another.
  std::map<std::pair<int, int>, int> copies;  // (instrument, panning) -> instrument number of its copy
  for (std::size_t p = 0; p < song.patterns.size(); ++p) {
    music::XmPattern& pattern = song.patterns[p];
    for (std::size_t i = 0; i < pattern.cells.size(); ++i) {
      music::PatternCell& cell = pattern.cells[i];
      // Cells are stored row by row, channel_count to a row, so the index modulo the count is the
      // channel and the quotient is the row.
      const int channel = static_cast<int>(i % song.channel_count);
      if (cell.instrument == 0 || cell.instrument > original_count) continue;
      const int index = cell.instrument - 1;
      // An empty own_panning means no instrument keeps its own panning; otherwise it is indexed by
      // the 0-based instrument.
      if (!own_panning.empty() && own_panning[index]) continue;
      const int panning = channel_panning[channel];
      // The first channel that plays an instrument fixes the panning its original number keeps.
      // Notes at that panning leave the cell unchanged.
      if (first_panning[index] < 0) first_panning[index] = panning;
      if (panning == first_panning[index]) continue;
      const auto key = std::make_pair(index, panning);
      auto found = copies.find(key);
      if (found == copies.end()) {
        // When the instrument table is full the cell keeps the original number, which gets the
        // first panning below. Each such cell is reported.
        if (song.instruments.size() >= static_cast<std::size_t>(music::max_instruments)) {
          report.add("channel panning of instrument " + std::to_string(index + 1),
                     "kept the instrument's first panning: no room for more instruments",
                     cell_place(static_cast<int>(p), static_cast<int>(i / song.channel_count), channel));
          continue;
        }
        // The whole instrument is copied, and every one of its samples is panned to this channel.
        music::XmInstrument copy = song.instruments[index];
        for (music::XmSample& sample : copy.samples) sample.panning = static_cast<std::uint8_t>(panning);
        song.instruments.push_back(std::move(copy));
        // The copy's 1-based instrument number is the table's new size.
        found = copies.emplace(key, static_cast<int>(song.instruments.size())).first;
      }
      cell.instrument = static_cast<std::uint8_t>(found->second);
    }
  }
  // The originals are set last. Instruments never played keep their own panning, and so do those
  // with own_panning set, since they never record a first panning.
  for (std::size_t i = 0; i < original_count; ++i) {
    if (first_panning[i] < 0) continue;
    for (music::XmSample& sample : song.instruments[i].samples)
      sample.panning = static_cast<std::uint8_t>(first_panning[i]);
  }
}

std::vector<std::uint8_t> playable_orders(std::span<const std::uint8_t> listed, std::vector<int>& order_of) {
  constexpr std::uint8_t order_end = 255, order_marker = 254;
  std::vector<std::uint8_t> orders;
  // Entries after the 255 end marker, or after the table fills, keep -1.
  order_of.assign(listed.size(), -1);
  // Stops once music::order_table_size orders are kept.
  for (std::size_t i = 0; i < listed.size() && orders.size() < music::order_table_size; ++i) {
    if (listed[i] == order_end) break;
    // A 254 marker gets the index the next kept order will take. Example {0, 254, 1, 254, 255}:
    // orders {0, 1}, order_of {0, 1, 1, 2, -1}.
    order_of[i] = static_cast<int>(orders.size());
    if (listed[i] != order_marker) orders.push_back(listed[i]);
  }
  for (int& position : order_of) {
    // Positions that point past the kept orders, like the trailing marker's 2 in the example, are
    // sent to order 0.
    if (position >= static_cast<int>(orders.size())) position = 0;
  }
  return orders;
}

std::uint32_t frames_to_read(std::uint32_t length, ConversionReport& report, int number) {
  // Lengths up to 2^24 frames pass unchanged; longer ones are cut to exactly 2^24 and reported
  // with the sample's number.
  if (length <= max_sample_frames) return length;
  report.add("sample of more than 16777216 frames", "cut there", sample_place(number));
  return max_sample_frames;
}

std::vector<std::int16_t> pcm_frames(const ModuleBytes& in, std::uint64_t at, std::uint32_t length, PcmFormat format) {
  const std::uint64_t width = format.sixteen_bit ? 2 : 1;
  // The product is computed in 64 bits because width is 64-bit, so a length of four billion cannot
  // wrap. Dividing the bytes available by the width drops a lone trailing byte of a 16-bit sample.
  const std::size_t available = static_cast<std::size_t>(in.span(at, length * width).size() / width);
  std::vector<std::int16_t> frames(available);
  for (std::size_t i = 0; i < available; ++i) {
    if (format.sixteen_bit) {
      std::uint16_t v = format.big_endian ? in.u16be(at + 2 * i) : in.u16le(at + 2 * i);
      // Flipping the top bit turns offset storage into two's complement: 0x8000, the midpoint,
      // becomes 0.
      if (!format.is_signed) v ^= 0x8000;
      frames[i] = static_cast<std::int16_t>(v);
    } else {
      std::uint8_t v = in.u8(at + i);
      if (!format.is_signed) v ^= 0x80;
      // 8-bit frames stay in -128..127 and are not scaled up to 16 bits; unsigned 0xFF becomes
      // 127.
      frames[i] = static_cast<std::int8_t>(v);
    }
  }
  return frames;
}

void mix_to_one_channel(std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right) {
  for (std::size_t i = 0; i < left.size(); ++i) {
    // The sum is taken in int before halving, so it cannot overflow: 32767 + 32767 gives 32767.
    // Frames of right beyond left's length are ignored.
    left[i] = static_cast<std::int16_t>((left[i] + (i < right.size() ? right[i] : 0)) / 2);
  }
}

void drop_frames_after_loop(music::XmSample& sample) {
  // loop_bits 0 means the sample has no loop, and every frame can sound.
  if (sample.loop_bits == 0) return;
  // The end is summed in size_t, so a large start plus length cannot wrap. The vector is only ever
  // shortened.
  const std::size_t end = std::size_t{sample.loop_start} + sample.loop_length;
  if (end < sample.frames.size()) sample.frames.resize(end);
}

void start_at_global_volume(music::XmSong& song, int volume, ConversionReport& report) {
  // At 64 and above the XM's own start already matches; with no orders, nothing plays.
  if (volume >= full_global_volume || song.orders.empty()) return;
  const int first = song.orders.front();
  // If the first order names a pattern that does not exist, nothing is placed and nothing is
  // reported.
  if (first >= static_cast<int>(song.patterns.size())) return;
  music::XmPattern& pattern = song.patterns[first];
  // The first row of a pattern is its first channel_count cells.
  for (int channel = 0; channel < song.channel_count && channel < static_cast<int>(pattern.cells.size()); ++channel) {
    music::PatternCell& cell = pattern.cells[channel];
    if (cell.effect_type == 0 && cell.effect_parameter == 0) {
      cell.effect_type = music::effect_global_volume;
      // A negative volume is written as 0.
      cell.effect_parameter = static_cast<std::uint8_t>(std::max(volume, 0));
      report.add("global volume " + std::to_string(volume) + " at the start", "set on the first row",
                 cell_place(first, 0, channel));
      return;
    }
  }
  report.add("global volume " + std::to_string(volume) + " at the start", "left out: no free effect on the first row");
}

SpeedKeeper::SpeedKeeper(int speed, int tempo, music::XmSong& song, ConversionReport& report)
    : speed_(speed), tempo_(tempo), xm_(xm_timing(speed, tempo)) {
  // Speeds up to 31 pass unchanged, so only larger ones are reported.
  if (xm_.speed != speed) report.add("starting speed above 31", "as speed 31 at a tempo slowed to match");
  song.default_speed = static_cast<std::uint16_t>(xm_.speed);
  song.default_bpm = static_cast<std::uint16_t>(xm_.tempo);
  xm_.delay = 0;  // the first row sets its delay itself
}

SpeedKeeper::Timing SpeedKeeper::xm_timing(int speed, int tempo) {
  constexpr int highest_speed = 31, lowest_tempo = 32, highest_tempo = 255, longest_delay = 15;
  if (speed <= highest_speed) return {speed, tempo};
  // (delay + 1) x 31 ticks at the slowed tempo last as long as `speed` ticks at `tempo`.
  int delay = 0;
  while (delay < longest_delay && tempo * (delay + 1) * highest_speed / speed < lowest_tempo) ++delay;
  const int slowed = tempo * (delay + 1) * highest_speed / speed;
  // After 15 delays a tempo still below 32 is raised to 32.
  return {highest_speed, std::clamp(slowed, lowest_tempo, highest_tempo), delay};
}

void SpeedKeeper::row(music::PatternCell* cells, int channel_count, const RowTiming& set, int pattern, int row,
                      ConversionReport& report) {
  constexpr int lowest_tempo = 32, highest_tempo = 255;
  // A 0 leaves the speed or tempo from earlier rows in force.
  if (set.speed != 0) speed_ = set.speed;
  if (set.tempo != 0) tempo_ = set.tempo;
  int played = tempo_;  // the tempo the XM plays this row at
  if (set.slides) {
    // A slide parameter of 0 repeats the last slide.
    if (set.slide != 0) last_slide_ = set.slide;
    const int ticks = std::max(speed_ - 1, 0);
    // A slide acts on every tick but the first. Tempo 125, slide +2, speed 6: the row plays at 125
    // + 2 x 5 / 2 = 130, and the next row starts from 135.
    played = std::clamp(tempo_ + last_slide_ * ticks / 2, lowest_tempo, highest_tempo);
    tempo_ = std::clamp(tempo_ + last_slide_ * ticks, lowest_tempo, highest_tempo);
  }
  const Timing wanted = xm_timing(speed_, played);
  const bool sets = set.speed != 0 || set.tempo != 0 || set.slides;
  // A row that sets nothing and already matches is left alone. A row needing a pattern delay is
  // always rewritten, because EEx lasts for one row only.
  if (!sets && wanted.speed == xm_.speed && wanted.tempo == xm_.tempo && wanted.delay == 0) return;
  std::vector<int> columns;  // those that held an F effect, then the free ones
  for (int c = 0; c < channel_count; ++c) {
    // Existing F effects are cleared first, and their columns are offered first.
    if (cells[c].effect_type != music::effect_speed_tempo) continue;
    cells[c].effect_type = cells[c].effect_parameter = 0;
    columns.push_back(c);
  }
  for (int c = 0; c < channel_count; ++c) {
    const bool free = cells[c].effect_type == 0 && cells[c].effect_parameter == 0;
    // The cleared columns now count as free, so the search keeps them from being listed twice.
    if (free && std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
  }
  const std::string place = cell_place(pattern, row, columns.empty() ? 0 : columns.front());
  if (set.slides) report.add("tempo slide", "as the tempo halfway through its row", place);
  // Reported only on rows that set a speed or tempo, not on every row that inherits a slowed
  // speed.
  if (wanted.speed != speed_ && (set.speed != 0 || set.tempo != 0)) {
    report.add("speed above 31",
               wanted.delay ? "as speed 31, its rows repeated by a pattern delay at a tempo to match"
                            : "as speed 31 at a tempo slowed to match",
               place);
  }
  std::size_t next = 0;
  const auto place_effect = [&](std::uint8_t type, int value) {
    // When columns run out the effect is dropped and reported. The caller then leaves xm_
    // unchanged, so a later row tries again.
    if (next == columns.size()) {
      report.add("speed, tempo or row length", "left out: no free effect column on its row", place);
      return false;
    }
    cells[columns[next]].effect_type = type;
    cells[columns[next++]].effect_parameter = static_cast<std::uint8_t>(value);
    return true;
  };
  // The speed goes first. Both use F: below 32 it sets the speed, from 32 the tempo.
  if (wanted.speed != xm_.speed && place_effect(music::effect_speed_tempo, wanted.speed)) xm_.speed = wanted.speed;
  if (wanted.tempo != xm_.tempo && place_effect(music::effect_speed_tempo, wanted.tempo)) xm_.tempo = wanted.tempo;
  // EEx repeats this row x more times; the delay is at most 15, so it fits the low nibble.
  if (wanted.delay != 0) place_effect(music::effect_extended, 0xE0 | wanted.delay);
}

std::vector<int> patterns_in_playing_order(const std::vector<std::uint8_t>& orders, int pattern_count) {
  std::vector<int> order;
  std::vector<bool> seen(pattern_count, false);
  for (std::uint8_t pattern : orders) {
    // Orders naming no existing pattern are skipped, and a repeated pattern keeps only its first
    // place.
    if (pattern < pattern_count && !seen[pattern]) {
      seen[pattern] = true;
      order.push_back(pattern);
    }
  }
  // Patterns that are never played follow in ascending number.
  for (int pattern = 0; pattern < pattern_count; ++pattern) {
    if (!seen[pattern]) order.push_back(pattern);
  }
  return order;
}

}  // namespace tools::tracker
