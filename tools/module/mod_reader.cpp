// MOD reader: the channel tags, the 31- or 15-sample header, 64-row patterns of 4-byte cells, and 8-bit
// samples stored one after another behind the patterns.
#include "tools/module/mod_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "music/effects.h"
#include "tools/module/module_bytes.h"

namespace tools::tracker {
namespace {

constexpr int rows_per_pattern = 64;
constexpr int cell_bytes = 4;
constexpr int sample_header_bytes = 30;
constexpr int first_sample_header = 20;
constexpr int order_slots = 128;
constexpr int tag_offset = 1080;
constexpr int most_channels = 99;  // the two digits of an xxCH tag
// The Amiga pans channels left, right, right, left, and so on for every four. Here at half its width: the
// mixer gives a channel panned hard to one side its full level there, where two loud channels clip; at a
// quarter and three quarters every side carries what it carries with all channels centred.
constexpr int amiga_left = 64;
constexpr int amiga_right = 192;

const std::string left_out = "left out: XM has no counterpart";
// 1/128 semitones from the replay's Amiga clock (14317056 / 4 Hz) to the PAL Amiga's (3546895 Hz).
constexpr int pal_finetune = -20;

const std::string not_played = "kept: the intro's replay does not play it";

struct ModLayout {
  std::string tag;  // as stored, or "15 samples"
  int channels = 4;
  int samples = 31;
  bool two_halves = false;  // FLT8: each pattern stored as two 4-channel patterns
  std::size_t song_length_at() const { return first_sample_header + std::size_t(samples) * sample_header_bytes; }
  std::size_t orders_at() const { return song_length_at() + 2; }
  std::size_t patterns_at() const { return orders_at() + order_slots + (samples == 31 ? 4 : 0); }
};

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

std::optional<ModLayout> layout_by_tag(const ModuleBytes& in) {
  if (!in.has(tag_offset, 4)) return std::nullopt;
  const std::string tag(reinterpret_cast<const char*>(in.span(tag_offset, 4).data()), 4);
  for (const char* four : {"M.K.", "M!K!", "M&K!", "FLT4", "N.T."}) {
    if (tag == four) return ModLayout{tag, 4};
  }
  if (tag == "FLT8") return ModLayout{tag, 8, 31, true};
  for (const char* eight : {"OKTA", "OCTA", "CD81"}) {
    if (tag == eight) return ModLayout{tag, 8};
  }
  const auto c = [&](int i) { return static_cast<std::uint8_t>(tag[i]); };
  if (is_digit(c(0)) && tag.compare(1, 3, "CHN") == 0 && c(0) != '0') return ModLayout{tag, c(0) - '0'};
  if (is_digit(c(0)) && is_digit(c(1)) && tag.compare(2, 2, "CH") == 0) {
    const int channels = (c(0) - '0') * 10 + (c(1) - '0');
    if (channels >= 1 && channels <= most_channels) return ModLayout{tag, channels};
  }
  if (tag.compare(0, 3, "TDZ") == 0 && is_digit(c(3)) && c(3) != '0') return ModLayout{tag, c(3) - '0'};
  return std::nullopt;
}

bool printable_or_zero(std::span<const std::uint8_t> text) {
  return std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c == 0 || (c >= 32 && c < 127); });
}

// Soundtracker's files carry no tag: they are told by a header whose every field is in range, with
// readable names, and room for at least one pattern.
bool looks_like_soundtracker(const ModuleBytes& in) {
  const ModLayout layout{"15 samples", 4, 15};
  if (!in.has(0, layout.patterns_at() + rows_per_pattern * 4 * cell_bytes)) return false;
  if (!printable_or_zero(in.span(0, 20))) return false;
  for (int s = 0; s < layout.samples; ++s) {
    const std::size_t at = first_sample_header + std::size_t(s) * sample_header_bytes;
    if (!printable_or_zero(in.span(at, 22))) return false;
    if (in.u8(at + 24) > 15 || in.u8(at + 25) > 64) return false;
  }
  const int song_length = in.u8(layout.song_length_at());
  if (song_length < 1 || song_length > order_slots) return false;
  for (int i = 0; i < order_slots; ++i) {
    if (in.u8(layout.orders_at() + i) >= order_slots) return false;
  }
  return true;
}

std::optional<ModLayout> layout_of(const ModuleBytes& in) {
  if (auto tagged = layout_by_tag(in)) return tagged;
  if (looks_like_soundtracker(in)) return ModLayout{"15 samples", 4, 15};
  return std::nullopt;
}

std::uint32_t sample_bytes(const ModuleBytes& in, int s) {
  return 2u * in.u16be(first_sample_header + std::size_t(s) * sample_header_bytes + 22);
}

// Patterns stored: one more than the highest order of all 128. Some writers leave junk in the orders
// after the song; when that count leaves no room for the samples, only the song's own orders count.
int stored_patterns(const ModuleBytes& in, const ModLayout& layout, int song_length) {
  const auto highest = [&](int orders) {
    int top = 0;
    for (int i = 0; i < orders; ++i) top = std::max<int>(top, in.u8(layout.orders_at() + i));
    return layout.two_halves ? top / 2 + 1 : top + 1;
  };
  std::uint64_t samples = 0;
  for (int s = 0; s < layout.samples; ++s) samples += sample_bytes(in, s);
  const std::uint64_t pattern_size = std::uint64_t(rows_per_pattern) * layout.channels * cell_bytes;
  const int all = highest(order_slots);
  if (in.has(layout.patterns_at(), all * pattern_size + samples)) return all;
  return std::min(all, highest(song_length));
}

std::size_t cell_offset(const ModLayout& layout, int pattern, int row, int channel) {
  if (layout.two_halves) {
    const std::size_t half = std::size_t(pattern) * 2 + channel / 4;
    return layout.patterns_at() + half * rows_per_pattern * 4 * cell_bytes +
           (std::size_t(row) * 4 + channel % 4) * cell_bytes;
  }
  return layout.patterns_at() +
         ((std::size_t(pattern) * rows_per_pattern + row) * layout.channels + channel) * cell_bytes;
}

// A MOD effect into the XM's. The numbers are the same; what differs is carried over here.
void convert_effect(std::uint8_t effect, std::uint8_t parameter, music::PatternCell& cell, ConversionReport& report,
                    const std::string& place) {
  const std::uint8_t x = parameter >> 4, y = parameter & 15;
  cell.effect_type = effect;
  cell.effect_parameter = parameter;
  const auto drop = [&] { cell.effect_type = cell.effect_parameter = 0; };
  switch (effect) {
    // Parameter 0 does nothing in a MOD; in an XM it repeats the last slide.
    case music::effect_porta_up:
    case music::effect_porta_down:
    case music::effect_volume_slide:
      if (parameter == 0) drop();
      break;
    case music::effect_tone_porta_volume_slide:
      if (parameter == 0) cell.effect_type = music::effect_tone_porta;
      break;
    case music::effect_vibrato_volume_slide:
      if (parameter == 0) cell.effect_type = music::effect_vibrato;
      break;
    case 7:
      report.add("effect 7xy (tremolo)", not_played, place);
      break;
    case music::effect_speed_tempo:
      if (parameter == 0) {
        report.add("effect F00 (stop the song)", "left out: the song plays on", place);
        drop();
      }
      break;
    case music::effect_extended:
      switch (x) {
        case 0x0:
          report.add("effect E0x (Amiga filter)", left_out, place);
          drop();
          break;
        case 0x3:
          report.add("effect E3x (glissando)", not_played, place);
          break;
        case 0x5:
          report.add("effect E5x (set finetune)", "left out: the intro's replay sets finetune otherwise", place);
          drop();
          break;
        case 0x7:
          report.add("effect E7x (tremolo waveform)", not_played, place);
          break;
        case 0xA:
        case 0xB:
          if (y == 0) drop();
          break;
        case 0xF:
          report.add("effect EFx (invert loop)", left_out, place);
          drop();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

music::PatternCell read_cell(const ModuleBytes& in, std::size_t at, int sample_count, ConversionReport& report,
                             const std::string& place) {
  const std::uint8_t b0 = in.u8(at), b1 = in.u8(at + 1), b2 = in.u8(at + 2), b3 = in.u8(at + 3);
  music::PatternCell cell;
  cell.note = xm_note_of_amiga_period((b0 & 0x0F) << 8 | b1);
  const int sample = (b0 & 0xF0) | b2 >> 4;
  if (sample > sample_count) {
    report.add("sample number beyond the file's samples", "left out", place);
  } else {
    cell.instrument = static_cast<std::uint8_t>(sample);
  }
  convert_effect(b2 & 0x0F, b3, cell, report, place);
  if (cell.note != 0) report.add("notes", carried, place);
  if (cell.effect_type != 0 || cell.effect_parameter != 0) report.add("effects", carried, place);
  return cell;
}

music::XmPattern read_pattern(const ModuleBytes& in, const ModLayout& layout, int pattern, ConversionReport& report) {
  music::XmPattern xm;
  xm.rows = rows_per_pattern;
  xm.cells.resize(std::size_t(rows_per_pattern) * layout.channels);
  for (int row = 0; row < rows_per_pattern; ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      xm.cells[std::size_t(row) * layout.channels + channel] = read_cell(
          in, cell_offset(layout, pattern, row, channel), layout.samples, report, cell_place(pattern, row, channel));
    }
  }
  return xm;
}

// The loop as a sample header states it, in bytes. Soundtracker's loop starts are in bytes where later
// trackers count words: a loop that only fits the data read as bytes is read so.
void place_loop(music::XmSample& sample, std::uint32_t loop_start, std::uint32_t loop_length, ConversionReport& report,
                int number) {
  const std::uint32_t length = static_cast<std::uint32_t>(sample.frames.size());
  if (loop_length <= 2 || length == 0) return;
  if (std::uint64_t{loop_start} + loop_length > length && loop_start / 2 + std::uint64_t{loop_length} <= length) {
    loop_start /= 2;
  }
  if (loop_start >= length) {
    report.add("loop beyond the sample's end", "left out", sample_place(number));
    return;
  }
  if (std::uint64_t{loop_start} + loop_length > length) {
    report.add("loop past the sample's end", "cut at the end", sample_place(number));
    loop_length = length - loop_start;
  }
  sample.loop_bits = music::xm_loop_forward;
  sample.loop_start = loop_start;
  sample.loop_length = loop_length;
  drop_frames_after_loop(sample);
}

// The MOD's finetune (-8..7 eighths of a semitone) on the pitch of a PAL Amiga, whose clock plays every
// period 15.6 cents lower than the replay's Amiga table (8363 Hz at period 428).
void tune_to_pal(music::XmSample& sample, int finetune_nibble) {
  const int eighths = finetune_nibble >= 8 ? finetune_nibble - 16 : finetune_nibble;
  const int steps = eighths * 16 + pal_finetune;  // in 1/128 semitones
  sample.relative_note = static_cast<std::int8_t>(steps < -128 ? -1 : 0);
  sample.finetune = static_cast<std::int8_t>(steps < -128 ? steps + 128 : steps);
}

// The instruments, one per sample, with the data that follows the patterns; data cut short by the end of
// the file keeps the frames that are there.
std::vector<music::XmInstrument> read_samples(const ModuleBytes& in, const ModLayout& layout, std::uint64_t data_at,
                                              ConversionReport& report) {
  std::vector<music::XmInstrument> instruments(layout.samples);
  for (int s = 0; s < layout.samples; ++s) {
    const std::size_t header = first_sample_header + std::size_t(s) * sample_header_bytes;
    music::XmInstrument& instrument = instruments[s];
    instrument.name = in.text(header, 22);
    const std::uint32_t length = sample_bytes(in, s);
    if (length == 0) continue;
    music::XmSample sample;
    sample.frames = pcm_frames(in, data_at, length, {});
    data_at += length;
    if (sample.frames.size() < length) {
      report.add("sample data cut short by the end of the file", "kept what is there", sample_place(s + 1));
    }
    if (sample.frames.empty()) continue;
    sample.name = instrument.name;
    tune_to_pal(sample, in.u8(header + 24) & 15);
    sample.volume = std::min<std::uint8_t>(in.u8(header + 25), music::max_sample_volume);
    place_loop(sample, 2u * in.u16be(header + 26), 2u * in.u16be(header + 28), report, s + 1);
    report.add("8-bit samples", carried, sample_place(s + 1));
    instrument.samples.push_back(std::move(sample));
  }
  return instruments;
}

std::vector<int> amiga_panning(int channels) {
  std::vector<int> panning(channels);
  for (int c = 0; c < channels; ++c) panning[c] = (c % 4 == 0 || c % 4 == 3) ? amiga_left : amiga_right;
  return panning;
}

}  // namespace

bool looks_like_mod(std::span<const std::uint8_t> bytes) { return layout_of(ModuleBytes(bytes)).has_value(); }

TrackerRead read_mod(std::span<const std::uint8_t> bytes) {
  TrackerRead read;
  const ModuleBytes in(bytes);
  const std::optional<ModLayout> layout = layout_of(in);
  if (!layout) {
    read.refusal = "not a MOD module: no channel tag at offset 1080 and no Soundtracker header";
    return read;
  }
  read.format = "MOD (" + layout->tag + ", " + std::to_string(layout->channels) + " channels)";
  const int song_length = std::min<int>(in.u8(layout->song_length_at()), order_slots);
  if (song_length == 0) {
    read.refusal = "the song has no orders";
    return read;
  }
  music::XmSong song;
  song.name = in.text(0, 20);
  song.channel_count = static_cast<std::uint16_t>(layout->channels);
  song.flags = 0;  // Amiga periods, as the MOD's slides count them
  const int restart = in.u8(layout->song_length_at() + 1);
  song.restart_position = static_cast<std::uint16_t>(layout->samples == 31 && restart < song_length ? restart : 0);
  for (int i = 0; i < song_length; ++i) {
    const int order = in.u8(layout->orders_at() + i);
    song.orders.push_back(static_cast<std::uint8_t>(layout->two_halves ? order / 2 : order));
  }
  const int patterns = stored_patterns(in, *layout, song_length);
  for (std::uint8_t& order : song.orders) {
    if (order >= patterns) order = 0;  // only a file cut short names a pattern it does not hold
  }
  read.report.add(std::to_string(layout->channels) + " channels, " + std::to_string(patterns) + " patterns, " +
                      std::to_string(song_length) + " orders",
                  carried);
  for (int p = 0; p < patterns; ++p) song.patterns.push_back(read_pattern(in, *layout, p, read.report));
  const std::uint64_t data_at =
      layout->patterns_at() + std::uint64_t(patterns) * rows_per_pattern * layout->channels * cell_bytes;
  if (!in.has(0, data_at)) read.report.add("patterns cut short by the end of the file", "the rest left empty");
  song.instruments = read_samples(in, *layout, data_at, read.report);
  give_channels_their_panning(song, amiga_panning(layout->channels), {}, read.report);
  read.song = std::move(song);
  return read;
}

}  // namespace tools::tracker
