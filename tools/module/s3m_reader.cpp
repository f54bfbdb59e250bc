// S3M reader: the header with its channel settings, orders and parapointers (offsets in 16-byte units),
// sample instruments, and patterns of 64 packed rows.
#include "tools/module/s3m_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/module/letter_effects.h"
#include "tools/module/module_bytes.h"

namespace tools::tracker {
namespace {

constexpr std::size_t signature_offset = 0x2C;
constexpr std::size_t orders_at = 0x60;
constexpr std::size_t channel_settings_at = 0x40;
constexpr int channel_slots = 32;
constexpr int rows_per_pattern = 64;
// Parapointers count 16-byte units, so every pointer read from the file is multiplied by this.
constexpr std::uint32_t paragraph = 16;
constexpr std::uint8_t note_none = 255;
constexpr std::uint8_t note_cut = 254;
constexpr std::uint8_t pan_table_present = 252;
constexpr std::uint8_t pan_entry_valid = 0x20;
constexpr std::uint8_t stereo_bit = 0x80;
// Scream Tracker's own pannings for its left (L1-L8) and right (R1-R8) channels, out of 15.
constexpr int default_left = 3 * 17;
constexpr int default_right = 12 * 17;
constexpr std::uint16_t fast_slides_flag = 0x40;
constexpr std::uint16_t version_with_fast_slides = 0x1300;
constexpr std::uint8_t sample_instrument = 1;
constexpr std::uint8_t sample_loops = 1, sample_stereo = 2, sample_16_bit = 4;
constexpr std::uint16_t signed_samples = 1;
constexpr std::uint32_t default_rate = 8363;
// Letter commands are numbered from A = 1, so T is command 20.
constexpr std::uint8_t speed_command = 1, tempo_command = 'T' - 'A' + 1;

struct S3mHeader {
  int orders = 0, instruments = 0, patterns = 0;
  std::uint16_t flags = 0, version = 0, sample_format = 0;
  // The tables follow one another from `orders_at`: one byte per order, then two bytes per
  // instrument parapointer, then two per pattern parapointer, then the pan table. With 20 orders,
  // 10 instruments and 5 patterns, they start at 0x74, 0x88 and 0x92.
  std::size_t instrument_pointers() const { return orders_at + orders; }
  std::size_t pattern_pointers() const { return instrument_pointers() + 2 * std::size_t(instruments); }
  std::size_t pan_table() const { return pattern_pointers() + 2 * std::size_t(patterns); }
};

// The XM channel of each of the 32 channel slots that play samples; -1 for an unused, muted or AdLib one.
std::vector<int> sample_channels(const ModuleBytes& in) {
  std::vector<int> xm_channel(channel_slots, -1);
  int next = 0;
  for (int c = 0; c < channel_slots; ++c) {
    // A setting below 16 plays samples, and XM channels are numbered densely in slot order. If
    // only slots 0, 1 and 5 qualify, they become XM channels 0, 1 and 2, and the rest stay -1.
    if (in.u8(channel_settings_at + c) < 16) xm_channel[c] = next++;
  }
  return xm_channel;
}

std::vector<int> channel_pannings(const ModuleBytes& in, const S3mHeader& header, const std::vector<int>& xm_channel) {
  std::vector<int> panning;
  const bool stereo = (in.u8(0x33) & stereo_bit) != 0;
  // The pan table is read only when this byte equals 252. Otherwise every channel keeps its left
  // or right default.
  const bool table = in.u8(0x35) == pan_table_present;
  for (int c = 0; c < channel_slots; ++c) {
    if (xm_channel[c] < 0) continue;
    // Settings 0–7 fall on the left default, and 8–15 on the right.
    int pan = in.u8(channel_settings_at + c) < 8 ? default_left : default_right;
    const std::uint8_t entry = in.u8(header.pan_table() + c);
    // A valid entry's low nibble is scaled by 17 onto 0–255, so entry 0x2F gives 15 × 17 = 255.
    if (table && (entry & pan_entry_valid)) pan = (entry & 15) * 17;
    // A song without the stereo bit gets 128 on every channel, whatever the settings or the table
    // say.
    panning.push_back(stereo ? pan : 128);
  }
  return panning;
}

music::XmInstrument read_instrument(const ModuleBytes& in, const S3mHeader& header, int number,
                                    ConversionReport& report) {
  // Instrument numbers start at 1, hence `number - 1`. A parapointer of 0x0050 puts the instrument
  // at offset 0x500.
  const std::size_t at = std::size_t{in.u16le(header.instrument_pointers() + 2 * std::size_t(number - 1))} * paragraph;
  music::XmInstrument instrument;
  instrument.name = in.text(at + 0x30, 28);
  const std::uint8_t type = in.u8(at);
  if (type > sample_instrument)
    report.add("AdLib instrument", "left out: XM plays samples only", instrument_place(number));
  const std::uint32_t length = in.u32le(at + 0x10);
  // A non-sample or empty instrument is still returned, nameless samples and all. Every call is
  // pushed, so later instruments keep their S3M numbers.
  if (type != sample_instrument || length == 0) return instrument;
  if (in.u8(at + 0x1E) != 0) {
    report.add("packed sample", "left out: Scream Tracker never wrote one", instrument_place(number));
    return instrument;
  }
  const std::uint8_t flags = in.u8(at + 0x1F);
  const bool wide = flags & sample_16_bit, stereo = flags & sample_stereo;
  // The data pointer is 24 bits in paragraphs: a high byte of 0x01 and a low word of 0x0002 give
  // 0x10002 × 16 = 0x100020.
  const std::size_t data = (std::size_t{in.u8(at + 0x0D)} << 16 | in.u16le(at + 0x0E)) * paragraph;
  // A stereo sample stores all its left frames, then all its right ones.
  const PcmFormat format{wide, header.sample_format == signed_samples};
  music::XmSample sample;
  const std::uint32_t frames = frames_to_read(length, report, number);
  sample.frames = pcm_frames(in, data, frames, format);
  // Truncation is judged on the left frames before any mixing.
  const bool cut = sample.frames.size() < frames;
  if (stereo) {
    // The right channel starts `length` frames after the left, in bytes. A 16-bit sample of 1000
    // frames has its right half at `data + 2000`.
    mix_to_one_channel(sample.frames, pcm_frames(in, data + std::uint64_t{length} * (wide ? 2 : 1), frames, format));
  }
  if (cut) report.add("sample data cut short by the end of the file", "kept what is there", sample_place(number));
  if (sample.frames.empty()) return instrument;
  report.add(wide ? "16-bit samples" : "8-bit samples", carried, sample_place(number));
  if (stereo) report.add("stereo sample", "mixed to one channel", sample_place(number));
  sample.sixteen_bit = wide;
  sample.name = instrument.name;
  sample.volume = std::min<std::uint8_t>(in.u8(at + 0x1C), music::max_sample_volume);
  const std::uint32_t loop_start = in.u32le(at + 0x14);
  // The loop end is clamped to the frames actually read, and a loop whose start is not below that
  // end is dropped.
  const std::uint32_t loop_end =
      std::min<std::uint32_t>(in.u32le(at + 0x18), static_cast<std::uint32_t>(sample.frames.size()));
  if ((flags & sample_loops) && loop_start < loop_end) {
    sample.loop_bits = music::xm_loop_forward;
    sample.loop_start = loop_start;
    sample.loop_length = loop_end - loop_start;
    drop_frames_after_loop(sample);
  }
  const std::uint32_t rate = in.u32le(at + 0x20);
  // A rate of 0 falls back to 8363 before being turned into relative note and finetune.
  const SamplePitch pitch = pitch_of_rate(rate == 0 ? default_rate : rate);
  sample.relative_note = pitch.relative_note;
  sample.finetune = pitch.finetune;
  instrument.samples.push_back(std::move(sample));
  return instrument;
}

music::PatternCell cell_of(std::uint8_t note, std::uint8_t instrument, int volume, int instrument_count,
                           ConversionReport& report, const std::string& place) {
  music::PatternCell cell;
  if (note == note_cut) {
    cell.note = music::xm_note_key_off;
    report.add("note cut (^^)", "as a key off, which silences a sample without envelope", place);
  } else if (note != note_none && (note & 15) < 12) {
    // The high nibble is the octave and the low nibble the semitone. Note 0x42 becomes 4 × 12 + 2
    // + 1 = 51, and a low nibble of 12 or more gives no note.
    const int xm = (note >> 4) * 12 + (note & 15) + 1;
    if (xm >= 1 && xm <= music::highest_note) cell.note = static_cast<std::uint8_t>(xm);
  }
  // Instrument 0 passes through, and any number above the instruments kept is dropped.
  if (instrument <= instrument_count) cell.instrument = instrument;
  // The volume is clamped, then offset by 0x10 into the XM volume column's set-volume range.
  // Volume 40 becomes 0x38, and -1 (no volume byte) leaves the column empty.
  if (volume >= 0) cell.volume = static_cast<std::uint8_t>(0x10 + std::min(volume, music::max_sample_volume));
  if (cell.note != 0) report.add("notes", carried, place);
  return cell;
}

struct PatternReading {
  const ModuleBytes& in;
  const S3mHeader& header;
  const std::vector<int>& xm_channel;
  int channel_count;
  int instrument_count;
  std::vector<EffectMemory>& memory;
  const LetterEffectContext& effects;
  SpeedKeeper& timing;
  ConversionReport& report;
};

// One pattern's 64 packed rows: a byte names the channel and which fields follow; 0 ends the row.
music::XmPattern read_pattern(const PatternReading& r, int number) {
  music::XmPattern pattern;
  pattern.rows = rows_per_pattern;
  pattern.cells.resize(std::size_t(rows_per_pattern) * r.channel_count);
  const std::size_t start = std::size_t{r.in.u16le(r.header.pattern_pointers() + 2 * std::size_t(number))} * paragraph;
  // A parapointer of 0 means no stored pattern, which leaves 64 empty rows.
  if (start == 0) return pattern;
  // The packed rows begin two bytes after the pattern's start.
  std::size_t at = start + 2;
  // Rows stop where the file ends, and any rows not reached stay empty.
  for (int row = 0; row < rows_per_pattern && at < r.in.size(); ++row) {
    int speed = 0, tempo = 0;  // what the row sets
    while (at < r.in.size()) {
      const std::uint8_t what = r.in.u8(at++);
      if (what == 0) break;
      // The low five bits pick one of the 32 slots. Bits 0x20, 0x40 and 0x80 say whether note and
      // instrument, volume, or command and info follow.
      const int slot = what & 31;
      std::uint8_t note = note_none, instrument = 0, command = 0, info = 0;
      int volume = -1;
      if (what & 0x20) {
        note = r.in.u8(at);
        instrument = r.in.u8(at + 1);
        at += 2;
      }
      if (what & 0x40) volume = r.in.u8(at++);
      if (what & 0x80) {
        command = r.in.u8(at);
        info = r.in.u8(at + 1);
        at += 2;
      }
      // A speed of 0 and a tempo below 0x20 are ignored. If several cells set one in the same row,
      // the last one read wins.
      if (command == speed_command && info != 0) speed = info;
      if (command == tempo_command && info >= 0x20) tempo = info;
      const int channel = r.xm_channel[slot];
      const std::string place = cell_place(number, row, slot);
      // The cell's fields were already consumed above, so `at` stays on the next entry even when
      // the channel is skipped.
      if (channel < 0) {
        if (what & 0xE0) r.report.add("notes on a muted or AdLib channel", "left out", place);
        continue;
      }
      music::PatternCell& cell = pattern.cells[std::size_t(row) * r.channel_count + channel];
      cell = cell_of(note, instrument, volume, r.instrument_count, r.report, place);
      // Each XM channel has its own effect memory, shared across every pattern read.
      convert_letter_effect(command, info, r.memory[channel], r.effects, cell, place);
      if (cell.effect_type != 0 || cell.effect_parameter != 0) r.report.add("effects", carried, place);
    }
    SpeedKeeper::RowTiming set;
    set.speed = speed;
    set.tempo = tempo;
    // The row's speed and tempo go to `timing` only after all its cells are written, together with
    // a pointer to the row's first cell.
    r.timing.row(&pattern.cells[std::size_t(row) * r.channel_count], r.channel_count, set, number, row, r.report);
  }
  return pattern;
}

}  // namespace

bool looks_like_s3m(std::span<const std::uint8_t> bytes) {
  return ModuleBytes(bytes).matches(signature_offset, "SCRM", 4);
}

TrackerRead read_s3m(std::span<const std::uint8_t> bytes) {
  TrackerRead read;
  const ModuleBytes in(bytes);
  if (!looks_like_s3m(bytes)) {
    read.refusal = "not an S3M module: no SCRM signature";
    return read;
  }
  read.format = "S3M";
  // Six consecutive little-endian words from 0x20 fill the fields in declaration order: orders,
  // instruments, patterns, flags, version, sample format.
  S3mHeader header{in.u16le(0x20), in.u16le(0x22), in.u16le(0x24), in.u16le(0x26), in.u16le(0x28), in.u16le(0x2A)};
  if (header.instruments > music::max_instruments) {
    read.report.add(std::to_string(header.instruments) + " instruments", "the first 128 kept: XM holds no more");
    header.instruments = music::max_instruments;
  }
  const std::vector<int> xm_channel = sample_channels(in);
  const int channel_count =
      static_cast<int>(std::count_if(xm_channel.begin(), xm_channel.end(), [](int c) { return c >= 0; }));
  if (channel_count == 0) {
    read.refusal = "no channel plays samples";
    return read;
  }
  music::XmSong song;
  song.name = in.text(0, 28);
  song.channel_count = static_cast<std::uint16_t>(channel_count);
  song.flags = 0;  // Amiga periods: Scream Tracker slides on periods
  const std::uint8_t speed = in.u8(0x31), tempo = in.u8(0x32);
  // A speed of 0 or 255 falls back to 6, and a tempo below 33 to 125.
  SpeedKeeper timing(speed == 0 || speed == 255 ? 6 : speed, tempo < 33 ? 125 : tempo, song, read.report);
  std::vector<int> order_of;
  song.orders = playable_orders(in.span(orders_at, header.orders), order_of);
  if (song.orders.empty()) {
    read.refusal = "the song has no orders";
    return read;
  }
  const int highest_order = *std::max_element(song.orders.begin(), song.orders.end());
  const int pattern_count = std::max(std::min(header.patterns, music::max_patterns), highest_order + 1);
  read.report.add(std::to_string(channel_count) + " channels, " + std::to_string(pattern_count) + " patterns, " +
                      std::to_string(song.orders.size()) + " orders",
                  carried);
  // Every instrument up to the kept count is pushed, even empty ones, so XM instrument numbers
  // match the pattern cells.
  for (int i = 1; i <= header.instruments; ++i) song.instruments.push_back(read_instrument(in, header, i, read.report));

  LetterEffectContext effects;
  effects.dialect = Dialect::scream_tracker;
  effects.order_of = &order_of;
  effects.report = &read.report;
  std::vector<EffectMemory> memory(channel_count);
  const PatternReading reading{in,     header,  xm_channel, channel_count, header.instruments,
                               memory, effects, timing,     read.report};
  song.patterns.resize(pattern_count);
  // `memory` and `timing` carry state from one `read_pattern` call to the next, so the sequence
  // `patterns_in_playing_order` returns decides what each pattern's rows inherit.
  for (int p : patterns_in_playing_order(song.orders, pattern_count)) {
    if (p < header.patterns) {
      song.patterns[p] = read_pattern(reading, p);
    } else {
      song.patterns[p].cells.resize(std::size_t(rows_per_pattern) * channel_count);
    }
  }
  // Fast slides are only reported here; nothing in the song is changed for them.
  if ((header.flags & fast_slides_flag) || header.version == version_with_fast_slides) {
    read.report.add("fast volume slides", "slide from the row's second tick on, as the XM slides");
  }
  start_at_global_volume(song, in.u8(0x30), read.report);
  // Panning comes only from channels that play samples, in XM channel order, matching
  // `sample_channels`.
  give_channels_their_panning(song, channel_pannings(in, header, xm_channel), {}, read.report);
  read.song = std::move(song);
  return read;
}

}  // namespace tools::tracker
