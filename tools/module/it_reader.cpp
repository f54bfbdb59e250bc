// IT reader: the header and its offset tables, sample headers and their data, instruments (the format of
// Impulse Tracker 2 and the older one of 1.x), and packed patterns.
#include "tools/module/it_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "music/effects.h"
#include "tools/module/it_sample_decompress.h"
#include "tools/module/letter_effects.h"
#include "tools/module/module_bytes.h"

namespace tools::tracker {
namespace {

// The order list starts at byte 0xC0. ItHeader derives the three offset tables that follow it from
// this position and the header's counts.
constexpr std::size_t orders_at = 0xC0;
// Packed pattern data names channels 1..64, and read_pattern masks every channel number into this
// range. Each ItPattern row therefore holds 64 cells, whether or not the song uses them.
constexpr int channel_slots = 64;
constexpr int default_rows = 64;
// read_pattern clamps a pattern's stated row count to 1..256, so a stated 0 reads as one row.
constexpr int most_rows = 256;  // the XM's own limit; Impulse Tracker writes at most 200
// Bits of the header flags at 0x2C. Stereo decides whether channel pannings are used at all.
// Linear sets the song's period flag and the effects' slide mode. The remaining bits go to the
// letter-effect context.
constexpr std::uint16_t flag_stereo = 1, flag_instruments = 4, flag_linear = 8, flag_old_effects = 16,
                        flag_linked_porta = 32;
// An instrument in a file whose version is at least this value is read in the newer layout. Any
// lower version is read in the older layout, which keeps only the keyboard and fadeout.
constexpr std::uint16_t new_instrument_format = 0x200;
// The top bit of a channel's pan byte at 0x40 + channel. Cells on such a channel are dropped and
// reported, and channel_pannings masks the bit off before reading the pan.
constexpr std::uint8_t channel_disabled = 128;
// A pan byte of 100, after the top bit is masked off, marks a surround channel. Such a channel is
// left centred.
constexpr std::uint8_t channel_surround = 100;
// Bits of a sample header's flag byte at offset 0x12.
constexpr std::uint8_t sample_has_data = 1, sample_16_bit = 2, sample_stereo = 4, sample_compressed = 8,
                       sample_loops = 16, sample_sustain_loops = 32, sample_ping_pong = 64,
                       sample_sustain_ping_pong = 128;
// Bits of a sample header's conversion byte at 0x2E. They choose signedness and byte order for
// plain data, and the delta variant for compressed data.
constexpr std::uint8_t convert_signed = 1, convert_big_endian = 2, convert_second_delta = 4;
// Pattern note bytes: 0..119 are notes, 255 is note off, 254 is note cut, and 120..253 are fades,
// which convert_cell turns into key offs.
constexpr std::uint8_t note_off = 255, note_cut = 254, highest_it_note = 119;
// Impulse Tracker's C-5 (note 60) is the XM's C-4 (note 49), both played at the sample's own rate.
constexpr int it_to_xm_note = -11;
// The instrument keyboard has 120 keys, each stored as a note byte followed by a sample byte.
constexpr int keyboard_notes = 120;
// Commands are numbered from 1 for the letter A, so M is 13.
constexpr std::uint8_t channel_volume_command = 'M' - 'A' + 1;
// A (1) sets the speed, and T (20) sets or slides the tempo.
constexpr std::uint8_t speed_command = 1, tempo_command = 'T' - 'A' + 1;
// Each envelope node takes three bytes, so an envelope is 6 + 75 bytes long.
constexpr int it_envelope_nodes = 25;
constexpr int xm_fadeout_per_it_step = 32;  // Impulse Tracker fades from 1024 steps, the XM from 65536 in twos
constexpr std::uint16_t largest_xm_fadeout = 32767;

// One shared handling text, so that the report groups every feature that is simply dropped under
// the same wording.
const std::string left_out = "left out: XM has no counterpart";

// Counts and offsets from the song header. The order list, instrument offsets, sample offsets and
// pattern offsets follow one another. For example, 10 orders, 2 instruments and 3 samples put the
// instrument table at 0xCA, the sample table at 0xD2 and the pattern table at 0xDE.
struct ItHeader {
  int orders = 0, instruments = 0, samples = 0, patterns = 0;
  std::uint16_t version = 0, flags = 0;
  std::size_t instrument_offsets() const { return orders_at + orders; }
  std::size_t sample_offsets() const { return instrument_offsets() + 4 * std::size_t(instruments); }
  std::size_t pattern_offsets() const { return sample_offsets() + 4 * std::size_t(samples); }
};

// One cell as the file states it; -1 where a field is absent.
struct ItCell {
  // A note and a volume both use -1 for "absent", because 0 is a valid value for each of them.
  std::int16_t note = -1;
  std::uint8_t instrument = 0;
  std::int16_t volume = -1;
  std::uint8_t command = 0, parameter = 0;
  // The parameter is not checked: a cell with a parameter but no command counts as empty and is
  // skipped.
  bool empty() const { return note < 0 && instrument == 0 && volume < 0 && command == 0; }
};

// An ItPattern holds every cell, 64 slots to a row, no matter how many channels the song turns out
// to use.
struct ItPattern {
  int rows = default_rows;
  std::vector<ItCell> cells;  // rows x 64 channels
};

// A pattern's packed rows: a channel byte (0 ends the row), a mask byte when its top bit says so, then
// the fields the mask names, or the channel's last ones.
ItPattern read_pattern(const ModuleBytes& in, std::uint32_t offset) {
  ItPattern pattern;
  // An offset of 0 means the file stores no data for this pattern. It reads as 64 empty rows.
  if (offset == 0) {
    pattern.cells.resize(std::size_t(pattern.rows) * channel_slots);
    return pattern;
  }
  // The packed length sits at the pattern offset and the row count at offset + 2. The packed bytes
  // start at offset + 8.
  const std::size_t length = in.u16le(offset);
  pattern.rows = std::clamp<int>(in.u16le(offset + 2), 1, most_rows);
  pattern.cells.resize(std::size_t(pattern.rows) * channel_slots);
  std::array<std::uint8_t, channel_slots> mask{};
  std::array<ItCell, channel_slots> last{};
  std::size_t at = std::size_t{offset} + 8;
  // Reading stops at the packed length or at the file's end, whichever comes first.
  const std::size_t end = std::min<std::size_t>(at + length, in.size());
  // The row advances only on a 0 byte. If the data ends early, the remaining rows stay empty.
  for (int row = 0; row < pattern.rows && at < end;) {
    const std::uint8_t channel_byte = in.u8(at++);
    if (channel_byte == 0) {
      ++row;
      continue;
    }
    // For example, a channel byte of 0x81 addresses channel 0 and is followed by a new mask byte.
    const int channel = (channel_byte - 1) & 63;
    // Without the top bit, the channel reuses the mask it had last. The masks persist across the
    // rows of the pattern.
    if (channel_byte & 128) mask[channel] = in.u8(at++);
    const std::uint8_t m = mask[channel];
    ItCell& cell = pattern.cells[std::size_t(row) * channel_slots + channel];
    ItCell& previous = last[channel];
    // The low four mask bits read new values into the channel's memory, in the order note,
    // instrument, volume, then command with its parameter.
    if (m & 1) previous.note = in.u8(at++);
    if (m & 2) previous.instrument = in.u8(at++);
    if (m & 4) previous.volume = in.u8(at++);
    if (m & 8) {
      previous.command = in.u8(at);
      previous.parameter = in.u8(at + 1);
      at += 2;
    }
    // The high four mask bits repeat the channel's remembered value without reading any bytes.
    // Each low bit also puts its own fresh value into the cell.
    if (m & (1 | 16)) cell.note = previous.note;
    if (m & (2 | 32)) cell.instrument = previous.instrument;
    if (m & (4 | 64)) cell.volume = previous.volume;
    if (m & (8 | 128)) {
      cell.command = previous.command;
      cell.parameter = previous.parameter;
    }
  }
  return pattern;
}

// --- Samples ---------------------------------------------------------------------------------------

struct ItSample {
  // A sample that fails the signature check, has no data, or decodes to nothing keeps empty
  // frames. xm_instrument and sample_instrument skip such samples.
  music::XmSample sample;  // without data when the file has none for it
  int global_volume = 64;  // 0..64
  int panning = -1;        // 0..255 when the sample pans itself
  std::uint8_t vibrato_speed = 0, vibrato_depth = 0, vibrato_rate = 0, vibrato_type = 0;
};

// The frames of one channel of the sample's data from `at`; `used` gets the bytes they took.
std::vector<std::int16_t> channel_frames(const ModuleBytes& in, std::size_t at, std::uint32_t length,
                                         std::uint8_t flags, std::uint8_t convert, std::size_t& used, bool& cut) {
  // Compressed data reports its own byte count and completeness. For plain data, both are worked
  // out from the frames that pcm_frames returned.
  const bool wide = flags & sample_16_bit;
  if (flags & sample_compressed) {
    DecompressedSample d =
        decompress_it_sample(in.span(at, in.size()), length, wide, (convert & convert_second_delta) != 0);
    used = d.bytes_read;
    cut = !d.complete;
    return std::move(d.frames);
  }
  std::vector<std::int16_t> frames =
      pcm_frames(in, at, length, {wide, (convert & convert_signed) != 0, (convert & convert_big_endian) != 0});
  // For example, 1000 frames of 16-bit data used 2000 bytes. The stereo case needs this count to
  // find where the right channel starts.
  used = frames.size() * (wide ? 2 : 1);
  // When fewer frames come back than were asked for, the data is marked as cut short.
  cut = frames.size() < length;
  return frames;
}

// Loops: the XM has one loop; a sustain loop, which Impulse Tracker leaves at the note's release, is
// taken as the loop when the sample has no other.
void place_loops(const ModuleBytes& in, std::size_t at, std::uint8_t flags, music::XmSample& sample,
                 ConversionReport& report, int number) {
  // The loop ends sit at 0x34 and 0x38, and the sustain loop ends at 0x40 and 0x44.
  bool ping_pong = flags & sample_ping_pong;
  std::uint32_t start = in.u32le(at + 0x34), end = in.u32le(at + 0x38);
  // The four branches cover the flag combinations: only a sustain loop, both loops, neither loop,
  // and only a normal loop, which falls through to the shared code.
  if (!(flags & sample_loops) && (flags & sample_sustain_loops)) {
    start = in.u32le(at + 0x40);
    end = in.u32le(at + 0x44);
    ping_pong = flags & sample_sustain_ping_pong;
    report.add("sustain loop", "played as the sample's loop, also after the release", sample_place(number));
  } else if ((flags & sample_loops) && (flags & sample_sustain_loops)) {
    report.add("sustain loop beside a loop", "left out: XM has one loop", sample_place(number));
  } else if (!(flags & sample_loops)) {
    return;
  }
  // The loop end is clamped to the frames actually decoded. A loop that starts at or after that
  // end is dropped, and the sample then plays without a loop.
  end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(sample.frames.size()));
  if (start >= end) return;
  sample.loop_bits = ping_pong ? music::xm_loop_ping_pong : music::xm_loop_forward;
  sample.loop_start = start;
  sample.loop_length = end - start;
  // This call comes only after the loop fields above are set, and only when a loop was placed.
  drop_frames_after_loop(sample);
}

ItSample read_sample(const ModuleBytes& in, std::size_t at, int number, ConversionReport& report) {
  ItSample it;
  music::XmSample& sample = it.sample;
  // The name is read before the signature check, so a sample with a bad header still keeps its
  // name.
  sample.name = in.text(at + 0x14, 26);
  if (!in.matches(at, "IMPS", 4)) return it;
  const std::uint8_t flags = in.u8(at + 0x12), convert = in.u8(at + 0x2E);
  // The sample's global volume is capped at 64. sample_for later folds it into each XM sample's
  // volume.
  it.global_volume = std::min<int>(in.u8(at + 0x11), 64);
  sample.volume = std::min<std::uint8_t>(in.u8(at + 0x13), music::max_sample_volume);
  const std::uint8_t pan = in.u8(at + 0x2F);
  // When the top bit is set, the low bits give a panning of 0..64, which is scaled to 0..255. For
  // example, 32 becomes 128, and 64 becomes 256, which is capped to 255.
  if (pan & 128) it.panning = std::min((pan & 127) * 4, 255);
  it.vibrato_speed = in.u8(at + 0x4C);
  it.vibrato_depth = in.u8(at + 0x4D);
  it.vibrato_rate = in.u8(at + 0x4E);
  it.vibrato_type = in.u8(at + 0x4F);
  const std::uint32_t stated = in.u32le(at + 0x30);
  // A sample with no data flag or a zero length stays empty and gets no pitch or loop.
  if (!(flags & sample_has_data) || stated == 0) return it;
  const std::uint32_t length = frames_to_read(stated, report, number);
  const bool wide = flags & sample_16_bit;
  // The sample data offset is stored at 0x48 in the sample header.
  std::size_t data = in.u32le(at + 0x48), used = 0;
  bool cut = false;
  sample.frames = channel_frames(in, data, length, flags, convert, used, cut);
  if (flags & sample_stereo) {
    bool right_cut = false;
    // The right channel starts at the byte where the left one ended. `used` is overwritten here,
    // but it is not read again afterwards.
    mix_to_one_channel(sample.frames, channel_frames(in, data + used, length, flags, convert, used, right_cut));
    report.add("stereo sample", "mixed to one channel", sample_place(number));
  }
  if (cut) report.add("sample data cut short or broken", "kept what decodes", sample_place(number));
  // When nothing decoded, the sample gets no kind entry, no loops and no pitch.
  if (sample.frames.empty()) return it;
  sample.sixteen_bit = wide;
  std::string kind = wide ? "16-bit samples" : "8-bit samples";
  // Compressed data is reported by its delta variant. A set second-delta bit is reported as IT
  // 2.15, a clear one as IT 2.14.
  if (flags & sample_compressed)
    kind += (convert & convert_second_delta) ? ", compressed (IT 2.15)" : ", compressed (IT 2.14)";
  report.add(kind, carried, sample_place(number));
  place_loops(in, at, flags, sample, report, number);
  // The rate that plays the sample at C-5 sits at 0x3C. It becomes the XM's relative note and
  // finetune.
  const SamplePitch pitch = pitch_of_rate(in.u32le(at + 0x3C));
  sample.relative_note = pitch.relative_note;
  sample.finetune = pitch.finetune;
  return it;
}

// --- Instruments -----------------------------------------------------------------------------------

// An envelope as stored: a flag byte, the node count, loop and sustain loop node indices, then 25 nodes
// of a value and a tick.
struct ItEnvelope {
  std::uint8_t flags = 0, count = 0, loop_start = 0, loop_end = 0, sustain_start = 0, sustain_end = 0;
  std::array<std::int8_t, it_envelope_nodes> value{};
  std::array<std::uint16_t, it_envelope_nodes> tick{};
};

ItEnvelope read_envelope(const ModuleBytes& in, std::size_t at) {
  ItEnvelope e;
  e.flags = in.u8(at);
  // The node count is capped at 25, so a larger stated count still reads only the stored nodes.
  e.count = std::min<std::uint8_t>(in.u8(at + 1), it_envelope_nodes);
  e.loop_start = in.u8(at + 2);
  e.loop_end = in.u8(at + 3);
  e.sustain_start = in.u8(at + 4);
  e.sustain_end = in.u8(at + 5);
  for (int i = 0; i < it_envelope_nodes; ++i) {
    // Each node's value is a signed byte, followed by its tick as a 16-bit little-endian word.
    e.value[i] = static_cast<std::int8_t>(in.u8(at + 6 + 3 * i));
    e.tick[i] = in.u16le(at + 7 + 3 * i);
  }
  return e;
}

// The XM's envelope of at most 12 points: nodes beyond 12 are thinned evenly, the loop and sustain
// kept on the nearest point left. `offset` moves the values into 0..64 (32 for panning).
music::XmEnvelope xm_envelope(const ItEnvelope& e, int offset, const char* what, ConversionReport& report,
                              const std::string& place) {
  music::XmEnvelope xm;
  // Bit 0 turns the envelope on. An envelope that is off, or has fewer than two nodes, becomes an
  // empty XM envelope.
  if (!(e.flags & 1) || e.count < 2) return xm;
  const int count = std::min<int>(e.count, music::max_envelope_points);
  if (e.count > music::max_envelope_points) {
    report.add(std::string(what) + " envelope of more than 12 points", "thinned to 12", place);
  }
  // kept maps XM point i to the IT node it takes, so the first and last nodes are always kept. For
  // example, 25 nodes thinned to 12 take node 10 for point 5, because 5 * 24 / 11 rounds down to
  // 10.
  const auto kept = [&](int i) { return count == e.count ? i : i * (e.count - 1) / (count - 1); };
  // Picks the point whose source node lies closest to the given node. Because the comparison is
  // strict, a tie goes to the earlier point.
  const auto nearest = [&](int node) {
    int best = 0;
    for (int i = 0; i < count; ++i) {
      if (std::abs(kept(i) - node) < std::abs(kept(best) - node)) best = i;
    }
    return static_cast<std::uint8_t>(best);
  };
  for (int i = 0; i < count; ++i) {
    xm.points[i].x = e.tick[kept(i)];
    // The offset shifts the values before clamping. A panning value of -32..32 plus 32 lands in
    // 0..64.
    xm.points[i].y = static_cast<std::uint16_t>(std::clamp(e.value[kept(i)] + offset, 0, music::max_envelope_value));
  }
  xm.point_count = static_cast<std::uint8_t>(count);
  xm.type = music::envelope_on;
  // Bit 1 marks a loop and bit 2 a sustain loop. Both are recorded by their nearest remaining
  // point.
  if (e.flags & 2) {
    xm.type |= music::envelope_loop;
    xm.loop_start = nearest(e.loop_start);
    xm.loop_end = nearest(e.loop_end);
  }
  if (e.flags & 4) {
    xm.type |= music::envelope_sustain;
    xm.sustain = nearest(e.sustain_start);
    // The XM sustains on a single point, so only the sustain loop's start is kept.
    if (e.sustain_end != e.sustain_start) {
      report.add(std::string(what) + " envelope's sustain loop", "held at its first point", place);
    }
  }
  return xm;
}

struct ItInstrument {
  music::XmInstrument instrument;
  // Both keyboard arrays are indexed by IT key 0..119.
  std::array<std::uint8_t, keyboard_notes> keyboard_sample{};  // 1-based sample per key, 0 none
  std::array<std::uint8_t, keyboard_notes> keyboard_note{};    // the note each key plays
  int global_volume = 128;                                     // 0..128
  int panning = -1;                                            // 0..255 when the instrument pans itself
};

// Only reports. None of these settings changes the converted instrument.
void report_instrument_extras(const ModuleBytes& in, std::size_t at, int number, ConversionReport& report) {
  const std::string place = instrument_place(number);
  if (in.u8(at + 0x11) != 0) report.add("new-note action", "left out: a new note cuts the old one", place);
  if (in.u8(at + 0x12) != 0) report.add("duplicate check", left_out, place);
  if (in.u8(at + 0x1A) != 0 || in.u8(at + 0x1B) != 0) report.add("random volume or panning", left_out, place);
  if ((in.u8(at + 0x3A) & 128) || (in.u8(at + 0x3B) & 128)) report.add("filter cutoff or resonance", left_out, place);
  // The third envelope's flag byte sits at 0x1D4. Bit 0 turns it on, and bit 7 decides whether it
  // is a filter or a pitch envelope.
  if (in.u8(at + 0x1D4) & 1) {
    report.add(in.u8(at + 0x1D4) & 128 ? "filter envelope" : "pitch envelope", left_out, place);
  }
}

ItInstrument read_instrument(const ModuleBytes& in, std::size_t at, bool new_format, int number,
                             ConversionReport& report) {
  ItInstrument it;
  it.instrument.name = in.text(at + 0x20, 26);
  // As with samples, the name is read before the signature check. A failing header yields an
  // instrument with an empty keyboard.
  if (!in.matches(at, "IMPI", 4)) return it;
  for (int key = 0; key < keyboard_notes; ++key) {
    // Keyboard notes are capped at 119, so the transposition worked out in xm_instrument stays
    // within the IT note range.
    it.keyboard_note[key] = std::min<std::uint8_t>(in.u8(at + 0x40 + 2 * key), highest_it_note);
    it.keyboard_sample[key] = in.u8(at + 0x41 + 2 * key);
  }
  // The older layout keeps only its keyboard and fadeout. Global volume and panning stay at their
  // defaults: 128 and none.
  if (!new_format) {
    report.add("instrument of Impulse Tracker 1", "keyboard and fadeout kept, envelopes left out",
               instrument_place(number));
    it.instrument.fadeout =
        static_cast<std::uint16_t>(std::min<int>(in.u16le(at + 0x18) * xm_fadeout_per_it_step * 8, largest_xm_fadeout));
    return it;
  }
  // The newer layout's fadeout sits at 0x14 and is scaled by 32. For example, 100 becomes 3200,
  // and 1024 would give 32768, which is capped to 32767.
  it.instrument.fadeout =
      static_cast<std::uint16_t>(std::min<int>(in.u16le(at + 0x14) * xm_fadeout_per_it_step, largest_xm_fadeout));
  it.global_volume = std::min<int>(in.u8(at + 0x18), 128);
  const std::uint8_t pan = in.u8(at + 0x19);
  // Unlike a sample's pan byte, an instrument's pan is on when its top bit is clear.
  if (!(pan & 128)) it.panning = std::min((pan & 127) * 4, 255);
  // The volume envelope is read at 0x130 and the panning envelope at 0x182. The panning envelope
  // is shifted by 32 to reach the XM's 0..64 range.
  it.instrument.volume_envelope =
      xm_envelope(read_envelope(in, at + 0x130), 0, "volume", report, instrument_place(number));
  it.instrument.panning_envelope =
      xm_envelope(read_envelope(in, at + 0x182), 32, "panning", report, instrument_place(number));
  report_instrument_extras(in, at, number, report);
  return it;
}

// The auto-vibrato of a sample in the XM's terms: its waveforms in the XM's order (random as the sine),
// the depth from Impulse Tracker's 0..32 to the XM's 0..15, the ticks to full depth from its rate.
void take_vibrato(const ItSample& sample, music::XmInstrument& instrument) {
  // Auto-vibrato is taken only when both depth and speed are nonzero. Otherwise the instrument
  // keeps its defaults.
  if (sample.vibrato_depth == 0 || sample.vibrato_speed == 0) return;
  // Waveform types 0..3 map to 0, 2, 1 and 0.
  constexpr std::uint8_t xm_waveform[] = {0, 2, 1, 0};
  instrument.vibrato_type = xm_waveform[sample.vibrato_type & 3];
  instrument.vibrato_rate = std::min<std::uint8_t>(sample.vibrato_speed, 63);
  // For example, a depth of 7 becomes 4, and a depth of 32 becomes 16, which is capped to 15.
  instrument.vibrato_depth = static_cast<std::uint8_t>(std::min((sample.vibrato_depth + 1) / 2, 15));
  // For example, a rate of 4 gives a sweep of 64, and a rate of 1 gives 256, which is capped to
  // 255.
  instrument.vibrato_sweep =
      sample.vibrato_rate == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, 256 / sample.vibrato_rate));
}

// A sample as one instrument plays it: its volume with the sample's and the instrument's global volumes
// in it, and its panning, the sample's own before the instrument's.
music::XmSample sample_for(const ItSample& it, int instrument_volume, int instrument_panning, bool& pans) {
  music::XmSample sample = it.sample;
  // The three volumes are multiplied, rounded to nearest and brought back to 0..64. For example, a
  // volume of 32 with global volumes of 64 and 64 gives 135168 / 8192, which is 16.
  sample.volume =
      static_cast<std::uint8_t>((sample.volume * it.global_volume * instrument_volume + 64 * 64) / (64 * 128));
  // `pans` is only ever set here, never cleared, so it records whether any sample of the
  // instrument pans itself.
  const int panning = it.panning >= 0 ? it.panning : instrument_panning;
  if (panning >= 0) {
    sample.panning = static_cast<std::uint8_t>(panning);
    pans = true;
  }
  return sample;
}

// The XM instrument of an Impulse Tracker instrument: its keyboard's samples mapped over the XM's 96
// notes. A key that plays another note than itself (a drum kit's keys all playing C-5, say) gets its
// sample moved by the difference in a copy of its own; the XM holds 16 samples to an instrument.
music::XmInstrument xm_instrument(ItInstrument it, const std::vector<ItSample>& samples, int number, bool& pans,
                                  ConversionReport& report) {
  music::XmInstrument instrument = std::move(it.instrument);
  // Each distinct pair of sample and transposition becomes one XM sample. Its position in `slots`
  // matches its index in instrument.samples, because both are appended together.
  std::vector<std::pair<int, int>> slots;                         // (sample, semitones moved) of each slot
  // Every note starts out mapped to an index past the last sample, which stands for no sample.
  instrument.sample_map.fill(music::max_samples_per_instrument);  // no sample
  for (int xm_note = 0; xm_note < music::sample_map_notes; ++xm_note) {
    // Each XM map index reads IT key xm_note + 11. For example, index 48 reads key 59.
    const int key = xm_note - it_to_xm_note;
    const int s = it.keyboard_sample[key];
    // Keys with no sample, a sample number beyond those read, or a sample with no data keep the
    // no-sample mapping.
    if (s == 0 || s > static_cast<int>(samples.size()) || samples[s - 1].sample.frames.empty()) continue;
    // For example, a key of 40 that plays note 60 needs its sample moved up by 20 semitones.
    const std::pair<int, int> wanted{s, it.keyboard_note[key] - key};
    auto slot = std::find(slots.begin(), slots.end(), wanted);
    if (slot == slots.end()) {
      // Once 16 pairs exist, a key that needs a new pair stays unmapped.
      if (slots.size() >= music::max_samples_per_instrument) {
        report.add("keyboard of more than 16 samples and transpositions", "the first 16 kept",
                   instrument_place(number));
        continue;
      }
      music::XmSample sample = sample_for(samples[s - 1], it.global_volume, it.panning, pans);
      // The relative note is clamped to -96..95, so a large transposition cannot wrap around the
      // signed byte.
      sample.relative_note = static_cast<std::int8_t>(std::clamp(sample.relative_note + wanted.second, -96, 95));
      instrument.samples.push_back(std::move(sample));
      // The instrument's auto-vibrato comes from the first sample placed on it.
      if (slots.empty()) take_vibrato(samples[s - 1], instrument);
      slot = slots.insert(slots.end(), wanted);
    }
    instrument.sample_map[xm_note] = static_cast<std::uint8_t>(slot - slots.begin());
  }
  // An instrument with no playable sample maps every note to 0.
  if (instrument.samples.empty()) instrument.sample_map.fill(0);
  return instrument;
}

// Without instruments each sample plays as an instrument of its own.
music::XmInstrument sample_instrument(const ItSample& sample, bool& pans) {
  music::XmInstrument instrument;
  instrument.name = sample.sample.name;
  if (!sample.sample.frames.empty()) {
    // With an instrument volume of 128 and no instrument panning, only the sample's own volume,
    // global volume and panning apply.
    instrument.samples.push_back(sample_for(sample, 128, -1, pans));
    take_vibrato(sample, instrument);
  }
  return instrument;
}

// --- Cells -----------------------------------------------------------------------------------------

// Impulse Tracker's portamento speeds of the volume column's g0..g9.
constexpr std::array<int, 10> volume_column_porta = {0, 1, 4, 8, 16, 32, 64, 96, 128, 255};

// Each IT range maps to one group of the XM volume column and keeps its 0..9 offset. Values
// 125..127 and 213 and above produce nothing.
void volume_column(std::int16_t v, music::PatternCell& cell, ConversionReport& report, const std::string& place) {
  if (v < 0) return;
  const auto put_effect = [&](std::uint8_t type, std::uint8_t parameter, const char* what) {
    // A volume-column effect moves to the effect column only when that column is still empty.
    if (cell.effect_type == 0 && cell.effect_parameter == 0) {
      cell.effect_type = type;
      cell.effect_parameter = parameter;
    } else {
      report.add(what, "left out: the effect column is taken", place);
    }
  };
  if (v <= 64) {
    cell.volume = static_cast<std::uint8_t>(0x10 + v);
  } else if (v <= 74) {
    cell.volume = static_cast<std::uint8_t>(0x90 + v - 65);
  } else if (v <= 84) {
    cell.volume = static_cast<std::uint8_t>(0x80 + v - 75);
  } else if (v <= 94) {
    cell.volume = static_cast<std::uint8_t>(0x70 + v - 85);
  } else if (v <= 104) {
    cell.volume = static_cast<std::uint8_t>(0x60 + v - 95);
  } else if (v <= 124) {
    // Values 105..114 slide down and 115..124 slide up, at four times the offset. For example, 107
    // becomes a downward portamento of 8, while 105 and 115 write nothing.
    const bool down = v <= 114;
    const int amount = 4 * (v - (down ? 105 : 115));
    if (amount != 0) {
      put_effect(down ? music::effect_porta_down : music::effect_porta_up, static_cast<std::uint8_t>(amount),
                 "volume column pitch slide beside an effect");
    }
  } else if (v >= 128 && v <= 192) {
    // For example, a panning of 192 gives 64 / 4 = 16, which is capped to 15.
    cell.volume = static_cast<std::uint8_t>(0xC0 + std::min((v - 128) / 4, 15));
  } else if (v >= 193 && v <= 202) {
    const int speed = volume_column_porta[v - 193];
    // For example, g3 (8) becomes 16 / 16 = 1, g9 (255) becomes 16 and is capped to 15, and g1 (1)
    // gives 0 but is raised to 1. Only g0 stays 0.
    cell.volume = static_cast<std::uint8_t>(0xF0 + std::clamp((speed + 8) / 16, speed ? 1 : 0, 15));
  } else if (v >= 203 && v <= 212) {
    // Values 203..212 are vibrato depths 0..9 in the XM's vibrato-depth group.
    cell.volume = static_cast<std::uint8_t>(0xB0 + v - 203);
  }
}

// A note cut silences at once: the volume 0, where the effect or volume column is free, else a key off.
void cut_note(music::PatternCell& cell) {
  // The effect parameter is already 0 here, so a set-volume effect silences the note. A free
  // volume column gets 0x10, which is volume 0, and only when both columns are taken does the note
  // become a key off.
  if (cell.effect_type == 0 && cell.effect_parameter == 0) {
    cell.effect_type = music::effect_set_volume;
  } else if (cell.volume == 0) {
    cell.volume = 0x10;
  } else {
    cell.note = music::xm_note_key_off;
  }
}

// Groups the state shared by every cell of the song, so that each conversion receives all of it at
// once.
struct CellReading {
  int instrument_count;
  const LetterEffectContext& effects;
  ConversionReport& report;
};

music::PatternCell convert_cell(const ItCell& it, EffectMemory& memory, const CellReading& r,
                                const std::string& place) {
  music::PatternCell cell;
  if (it.note >= 0 && it.note <= highest_it_note) {
    // For example, IT note 60 becomes XM note 49. IT notes 0..11 fall below 1 and are reported as
    // out of range.
    const int xm = it.note + it_to_xm_note;
    if (xm >= 1 && xm <= music::highest_note) {
      cell.note = static_cast<std::uint8_t>(xm);
      r.report.add("notes", carried, place);
    } else {
      r.report.add("note outside the XM's eight octaves", "left out", place);
    }
  } else if (it.note == note_off) {
    cell.note = music::xm_note_key_off;
  } else if (it.note > highest_it_note && it.note < note_cut) {
    cell.note = music::xm_note_key_off;
    r.report.add("note fade", "as a key off", place);
  }
  // An instrument number above the converted count stays 0, which keeps
  // instruments[cell.instrument - 1] in starting_volume within bounds.
  if (it.instrument <= r.instrument_count) cell.instrument = it.instrument;
  // The effect first: a pitch slide of the volume column goes into the effect column only when it is free.
  convert_letter_effect(it.command, it.parameter, memory, r.effects, cell, place);
  volume_column(it.volume, cell, r.report, place);
  // The cut is applied last, so cut_note sees which columns the effect and the volume column
  // already took.
  if (it.note == note_cut) cut_note(cell);
  if (cell.effect_type != 0 || cell.effect_parameter != 0) r.report.add("effects", carried, place);
  return cell;
}

// The volume the cell's note starts at, out of 64: the volume column's, or for a note with an instrument
// its sample's; -1 when the cell sets none.
int starting_volume(const music::PatternCell& cell, const std::vector<music::XmInstrument>& instruments) {
  // A set volume of 0x10..0x50 gives 0..64. Any other volume-column entry, a key off, or a missing
  // note or instrument gives -1.
  if (cell.volume >= 0x10 && cell.volume <= 0x50) return cell.volume - 0x10;
  if (cell.volume != 0 || cell.instrument == 0 || cell.note == 0 || cell.note > music::highest_note) return -1;
  const music::XmInstrument& instrument = instruments[cell.instrument - 1];
  const std::uint8_t slot = instrument.sample_map[cell.note - 1];
  // A note mapped to no sample, including an instrument left with none, gives -1.
  return slot < instrument.samples.size() ? instrument.samples[slot].volume : -1;
}

// Impulse Tracker scales each channel by its channel volume (0..64), which the XM lacks: the volume each
// note starts at is scaled instead, in the volume column.
void fold_channel_volume(music::PatternCell& cell, int channel_volume,
                         const std::vector<music::XmInstrument>& instruments) {
  // A channel volume of 64 or more leaves the cell as it is. Otherwise, for example, a note
  // starting at 48 on a channel at 32 gets 0x10 + 24.
  if (channel_volume >= 64) return;
  const int volume = starting_volume(cell, instruments);
  // The starting volume is written back into the volume column as a set-volume entry.
  if (volume >= 0) cell.volume = static_cast<std::uint8_t>(0x10 + volume * channel_volume / 64);
}

// The speed and tempo a row of the original sets (A, and T from 32 on), and its tempo slide (T0x, T1x).
SpeedKeeper::RowTiming row_timing(const ItCell* cells, int channel_count) {
  // The row's unconverted IT cells are read, so muted channels and Mxx cells still count. When
  // several channels set the same value, the later channel wins.
  SpeedKeeper::RowTiming set;
  for (int c = 0; c < channel_count; ++c) {
    const std::uint8_t p = cells[c].parameter;
    // A speed of 0 is ignored.
    if (cells[c].command == speed_command && p != 0) set.speed = p;
    if (cells[c].command != tempo_command) continue;
    if (p >= 0x20) {
      set.tempo = p;
    } else {
      set.slides = true;
      // For example, T05 slides the tempo by -5 and T13 by +3.
      set.slide = p >= 0x10 ? p & 15 : -(p & 15);
    }
  }
  return set;
}

// The highest channel holding any non-empty cell in any pattern, muted channels included. The
// result is at least 1, so a song of empty patterns still has one channel.
int channels_used(const std::vector<ItPattern>& patterns) {
  int highest = 0;
  for (const ItPattern& pattern : patterns) {
    for (std::size_t i = 0; i < pattern.cells.size(); ++i) {
      if (!pattern.cells[i].empty()) highest = std::max(highest, static_cast<int>(i % channel_slots) + 1);
    }
  }
  return std::max(highest, 1);
}

std::vector<int> channel_pannings(const ModuleBytes& in, const ItHeader& header, int channel_count,
                                  ConversionReport& report) {
  // Every channel starts centred. Without the stereo flag, all of them stay centred.
  std::vector<int> panning(channel_count, 128);
  for (int c = 0; c < channel_count; ++c) {
    // The pan byte sits at 0x40 + channel and the volume byte at 0x80 + channel. For example, a
    // pan of 32 becomes 128, and 64 becomes 256, which is capped to 255.
    const std::uint8_t pan = in.u8(0x40 + c) & 127, volume = in.u8(0x80 + c);
    if (volume < 64) {
      report.add("channel volume below 64", "folded into the volumes its notes start at",
                 "channel " + std::to_string(c + 1));
    }
    if (pan == channel_surround) {
      report.add("surround channel", "centred", "channel " + std::to_string(c + 1));
    } else if (header.flags & flag_stereo) {
      panning[c] = std::min(pan * 4, 255);
    }
  }
  return panning;
}

}  // namespace

bool looks_like_it(std::span<const std::uint8_t> bytes) { return ModuleBytes(bytes).matches(0, "IMPM", 4); }

// The order of steps matters. Samples come before instruments, because xm_instrument needs them.
// Instruments come before cells, because fold_channel_volume looks them up. Patterns are converted
// in playing order, so that effect memory, channel volumes and timing follow the playback.
TrackerRead read_it(std::span<const std::uint8_t> bytes) {
  TrackerRead read;
  const ModuleBytes in(bytes);
  if (!looks_like_it(bytes)) {
    read.refusal = "not an IT module: no IMPM signature";
    return read;
  }
  read.format = "IT";
  // The fields are read from 0x20 upward in the order of ItHeader's members.
  ItHeader header{in.u16le(0x20), in.u16le(0x22), in.u16le(0x24), in.u16le(0x26), in.u16le(0x2A), in.u16le(0x2C)};
  std::vector<int> order_of;
  music::XmSong song;
  song.name = in.text(0x04, 26);
  song.orders = playable_orders(in.span(orders_at, header.orders), order_of);
  // A song without playable orders is refused.
  if (song.orders.empty()) {
    read.refusal = "the song has no orders";
    return read;
  }
  song.flags = (header.flags & flag_linear) ? music::flag_linear_periods : 0;
  const std::uint8_t speed = in.u8(0x32), tempo = in.u8(0x33);
  // A speed of 0 falls back to 6, and a tempo below 32 falls back to 125.
  SpeedKeeper timing(speed == 0 ? 6 : speed, tempo < 32 ? 125 : tempo, song, read.report);

  const int sample_count = std::min(header.samples, 255);
  std::vector<ItSample> samples;
  for (int s = 0; s < sample_count; ++s) {
    samples.push_back(read_sample(in, in.u32le(header.sample_offsets() + 4 * std::size_t(s)), s + 1, read.report));
  }
  const bool instrument_mode = header.flags & flag_instruments;
  // Without instruments, each sample becomes one instrument. Either way the count is capped at the
  // XM's limit.
  const int instrument_count = std::min(instrument_mode ? header.instruments : sample_count, music::max_instruments);
  if ((instrument_mode ? header.instruments : sample_count) > music::max_instruments) {
    read.report.add("more than 128 instruments", "the first 128 kept: XM holds no more");
  }
  std::vector<bool> own_panning(instrument_count, false);
  for (int i = 0; i < instrument_count; ++i) {
    bool pans = false;
    if (instrument_mode) {
      const std::size_t at = in.u32le(header.instrument_offsets() + 4 * std::size_t(i));
      ItInstrument it = read_instrument(in, at, header.version >= new_instrument_format, i + 1, read.report);
      song.instruments.push_back(xm_instrument(std::move(it), samples, i + 1, pans, read.report));
    } else {
      song.instruments.push_back(sample_instrument(samples[i], pans));
    }
    own_panning[i] = pans;
  }

  // Safe to take the maximum because the refusal above guarantees at least one order.
  const int highest_order = *std::max_element(song.orders.begin(), song.orders.end());
  // The pattern count reaches at least as far as the highest order. An order beyond the header's
  // patterns reads as an empty 64-row pattern.
  const int pattern_count = std::max(std::min(header.patterns, music::max_patterns), highest_order + 1);
  std::vector<ItPattern> patterns;
  for (int p = 0; p < pattern_count; ++p) {
    const std::uint32_t offset = p < header.patterns ? in.u32le(header.pattern_offsets() + 4 * std::size_t(p)) : 0;
    patterns.push_back(read_pattern(in, offset));
  }
  const int channel_count = channels_used(patterns);
  song.channel_count = static_cast<std::uint16_t>(channel_count);
  read.report.add(std::to_string(channel_count) + " channels, " + std::to_string(pattern_count) + " patterns, " +
                      std::to_string(song.orders.size()) + " orders",
                  carried);

  LetterEffectContext effects;
  effects.dialect = Dialect::impulse_tracker;
  effects.linear_slides = header.flags & flag_linear;
  effects.old_effects = header.flags & flag_old_effects;
  effects.shared_porta_memory = header.flags & flag_linked_porta;
  effects.order_of = &order_of;
  effects.report = &read.report;
  // Effect memory and channel volume are kept per channel and carry over from pattern to pattern
  // in playing order.
  std::vector<EffectMemory> memory(channel_count);
  std::vector<int> channel_volume(channel_count);
  // Channel volumes start from the header bytes at 0x80 + channel, capped at 64.
  for (int c = 0; c < channel_count; ++c) channel_volume[c] = std::min<int>(in.u8(0x80 + c), 64);
  const CellReading reading{instrument_count, effects, read.report};
  song.patterns.resize(pattern_count);
  for (int p : patterns_in_playing_order(song.orders, pattern_count)) {
    music::XmPattern& xm = song.patterns[p];
    xm.rows = static_cast<std::uint16_t>(patterns[p].rows);
    xm.cells.resize(std::size_t(xm.rows) * channel_count);
    for (int row = 0; row < xm.rows; ++row) {
      for (int c = 0; c < channel_count; ++c) {
        const ItCell& cell = patterns[p].cells[std::size_t(row) * channel_slots + c];
        if (cell.empty()) continue;
        // Each cell on a muted channel is reported and left empty in the XM.
        if (in.u8(0x40 + c) & channel_disabled) {
          read.report.add("notes on a muted channel", "left out", cell_place(p, row, c));
          continue;
        }
        ItCell it = cell;
        // Mxx is removed from the cell whatever its parameter. Only a parameter of up to 64
        // changes the channel's volume for the notes that follow.
        if (it.command == channel_volume_command) {
          if (it.parameter <= 64) channel_volume[c] = it.parameter;
          read.report.add("effect Mxx (channel volume)", "folded into the volumes the notes after it start at",
                          cell_place(p, row, c));
          it.command = it.parameter = 0;
        }
        music::PatternCell& converted = xm.cells[std::size_t(row) * channel_count + c];
        converted = convert_cell(it, memory[c], reading, cell_place(p, row, c));
        // The fold comes after conversion, so it works on the converted volume column and the
        // converted instrument number.
        fold_channel_volume(converted, channel_volume[c], song.instruments);
      }
      const SpeedKeeper::RowTiming set =
          row_timing(&patterns[p].cells[std::size_t(row) * channel_slots], channel_count);
      timing.row(&xm.cells[std::size_t(row) * channel_count], channel_count, set, p, row, read.report);
    }
  }
  // The global volume byte at 0x30, capped at 128, is halved to the XM's 0..64.
  start_at_global_volume(song, std::min<int>(in.u8(0x30), 128) / 2, read.report);
  // Panning comes last, after every instrument has recorded whether its samples pan themselves.
  give_channels_their_panning(song, channel_pannings(in, header, channel_count, read.report), own_panning, read.report);
  read.song = std::move(song);
  return read;
}

}  // namespace tools::tracker
