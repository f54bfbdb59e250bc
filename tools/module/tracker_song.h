// What the module readers share: the result of a read, and the conversions every tracker format needs on
// its way into an XM song (notes from Amiga periods, pitches from sample rates, channel panning).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "music/xm_writer.h"
#include "tools/module/conversion_report.h"
#include "tools/module/module_bytes.h"

namespace tools::tracker {

// A reader's answer: the song as XM, with what it could not carry; or, when nothing can play, the reason.
struct TrackerRead {
  std::optional<music::XmSong> song;
  ConversionReport report;
  std::string format;   // "MOD (M.K., 4 channels)", for the report's first line
  std::string refusal;  // one line, set when there is no song
};

// The XM cell note (1..96) that plays an Amiga period of a pattern, the nearest semitone; 0 for none.
// Period 428 (the Amiga's C-2) is the XM's C-4 (note 49): both play at 8363 Hz.
std::uint8_t xm_note_of_amiga_period(int period);

// A sample's pitch as XM states it: the semitones and 1/128 semitones above 8363 Hz at the XM's C-4.
struct SamplePitch {
  std::int8_t relative_note = 0;
  std::int8_t finetune = 0;
};
SamplePitch pitch_of_rate(double hz_at_middle_c);

// Pannings 0..255 of the channels: a tracker pans a channel, XM pans a sample. Each instrument takes the
// panning of the first channel that plays it, and a copy of it is added for each other panning it is
// played at, so that every note sounds where its channel stands. Instruments listed in `own_panning`
// keep theirs on every channel. When the 128 instruments an XM may hold run out, the further notes keep
// the instrument's first panning; the report says so.
void give_channels_their_panning(music::XmSong& song, const std::vector<int>& channel_panning,
                                 const std::vector<bool>& own_panning, ConversionReport& report);

// The orders a song plays from the file's order list, where 254 is a marker to skip and 255 ends the song
// (at most 256 kept). `order_of` gets where each of the file's orders lands in the result, for the
// jumps: a marker lands on the order after it, an order past the end on the first.
std::vector<std::uint8_t> playable_orders(std::span<const std::uint8_t> listed, std::vector<int>& order_of);

// The longest sample the import carries, in frames: 32 MiB as 16-bit, far beyond what trackers write,
// and far below what would cost the machine (a header may state four billion).
inline constexpr std::uint32_t max_sample_frames = 1u << 24;

// The frames of sample `number` to read: its length, or max_sample_frames for a longer one, which the
// report names.
std::uint32_t frames_to_read(std::uint32_t length, ConversionReport& report, int number);

// How a sample's plain frames are stored.
struct PcmFormat {
  bool sixteen_bit = false;
  bool is_signed = true;    // otherwise offset by half the range
  bool big_endian = false;  // 16-bit only
};

// Up to `length` frames from `at`, fewer where the file ends first: 8-bit values as -128..127.
std::vector<std::int16_t> pcm_frames(const ModuleBytes& in, std::uint64_t at, std::uint32_t length, PcmFormat format);

// A stereo sample as one channel: each frame the mean of its sides; a side that ends first counts as silence.
void mix_to_one_channel(std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right);

// Leaves out the frames after a sample's loop, which never sound: the loop turns back before them.
void drop_frames_after_loop(music::XmSample& sample);

// The song's starting global volume (0..64) as a G effect on the first row it plays, in the first channel
// whose effect column is free there: an XM always starts at full global volume.
void start_at_global_volume(music::XmSong& song, int volume, ConversionReport& report);

// Scream and Impulse Tracker take speeds up to 255, the XM's F effect only up to 31 (from 32 on it sets
// the tempo). A slower speed plays as speed 31 at a tempo slowed to match, since a row lasts speed x 2.5 /
// tempo seconds either way; where that tempo would fall below the XM's 32, each row is also repeated
// with a pattern delay (EEx), so that it lasts as long as the original's. Followed row by row in the
// order the song plays its patterns.
class SpeedKeeper {
 public:
  // The song's starting speed and tempo; `song` gets what the XM starts at.
  SpeedKeeper(int speed, int tempo, music::XmSong& song, ConversionReport& report);
  // What a row of the original sets: speed and tempo (0 for none), and Impulse Tracker's tempo slide.
  struct RowTiming {
    int speed = 0, tempo = 0;
    bool slides = false;  // T0x or T1x
    int slide = 0;        // BPM per tick, negative for down; 0 repeats the last slide
  };
  // After row `row` of pattern `pattern` is converted: the row's F effects are rewritten to play the
  // original's timing, in the columns they held, then in free ones. A tempo slide, which the XM lacks,
  // sets the tempo it passes halfway through the row, and the next row the one it ends at.
  void row(music::PatternCell* cells, int channel_count, const RowTiming& set, int pattern, int row,
           ConversionReport& report);

 private:
  struct Timing {
    int speed, tempo;
    int delay = 0;  // rows the XM's EEx adds to each row
  };
  static Timing xm_timing(int speed, int tempo);
  int speed_, tempo_;  // the original's, at the end of the last row
  int last_slide_ = 0;
  Timing xm_;  // what the XM plays at
};

// The order positions the song plays, each pattern once, in the order it first plays them, then the
// patterns it never plays: the order in which effect memories are followed through the patterns.
std::vector<int> patterns_in_playing_order(const std::vector<std::uint8_t>& orders, int pattern_count);

}  // namespace tools::tracker
