// zarn-tool import music: MOD, S3M and IT modules converted to the XM the intro plays, checked with the
// intro's own loader against what the original file holds, and what the conversion could not carry
// reported with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/asset_files.h"
#include "base/load_result.h"
#include "music/xm_loader.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tools/files/file_bytes.h"
#include "tools/kit/import_command.h"
#include "tools/kit/kit_command.h"
#include "tools/module/it_reader.h"
#include "tools/module/it_sample_decompress.h"
#include "tools/module/mod_reader.h"
#include "tools/module/module_to_xm.h"
#include "tools/module/s3m_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a module from the tracker-modules folder under ZARN_TEST_DATA. A missing file is a
// non-fatal failure and gives empty bytes, so each caller's `ASSERT_FALSE(file.empty())` ends that
// test rather than reading nothing.
Bytes test_data(const std::string& name) {
  const auto bytes = tools::read_file_bytes(std::string(ZARN_TEST_DATA) + "/tracker-modules/" + name);
  if (!bytes) ADD_FAILURE() << "missing test data: tracker-modules/" << name;
  return bytes.value_or(Bytes{});
}

// Runs the intro's own XM loader on converted bytes and prints the loader's reason when it
// refuses. The module is returned even when empty, so callers can ASSERT on it and stop before
// dereferencing.
music::OwnedModule loaded_xm(const Bytes& xm) {
  base::LoadResult result;
  music::OwnedModule module = music::load_module(xm, result);
  EXPECT_TRUE(module) << result.reason;
  return module;
}

// A broken or hostile file: refused with a reason that starts as given, in one line, or imported into an
// XM the intro's loader takes, its report saying what it must.
struct HostileCase {
  // Label printed with every failed expectation, so the failing case in a table can be found.
  const char* what;
  Bytes bytes;
  const char* refusal;  // the start of the reason, or nullptr when it loads
  const char* finding;  // what the report must say when it loads
};

// Checks one HostileCase. The refusal branch expects no module and a reason beginning with the
// given words. The loading branch expects a module whose XM the intro's loader accepts and, if one
// is given, a report entry containing the finding.
void expect_hostile_outcome(const HostileCase& c) {
  const auto imported = tools::tracker::import_module(c.bytes);
  if (c.refusal) {
    EXPECT_FALSE(imported.module) << c.what;
    // `rfind(prefix, 0)` only tries a match at position 0, so it returns 0 exactly when the
    // refusal starts with the prefix and npos otherwise.
    EXPECT_EQ(imported.refusal.rfind(c.refusal, 0), 0u) << c.what << ": " << imported.refusal;
    // The reason must stay on one line.
    EXPECT_EQ(imported.refusal.find('\n'), std::string::npos) << c.what;
    return;
  }
  // ASSERT rather than EXPECT, because the lines below dereference the module.
  ASSERT_TRUE(imported.module) << c.what << ": " << imported.refusal;
  EXPECT_TRUE(loaded_xm(imported.module->xm)) << c.what;
  // `report.find` gives a pointer to the matching report line, and nullptr when nothing matches.
  if (c.finding) EXPECT_NE(imported.module->report.find(c.finding), nullptr) << c.what;
}

// Looks up one cell of a loaded module. `row_cells` is given the module's channel count to find
// the row, and the channel indexes into it. Pattern, row and channel all count from 0.
const music::PatternCell& cell_at(const music::Module& module, int pattern, int row, int channel) {
  return music::row_cells(module.patterns[pattern], row, module.channel_count)[channel];
}

// --- MOD --------------------------------------------------------------------------------------------

// The Amiga's three octaves of periods, C-1 to B-3, as ProTracker writes them: the XM's C-3 to B-5.
constexpr std::array<int, 36> protracker_periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                                    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                                    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
// XM note number for the table's first entry. Index i maps to 37 + i, so period 428 (index 12)
// gives 49, the XM's C-4, and 214 (index 24) gives 61.
constexpr int xm_note_of_protracker_c1 = 37;

// Maps a MOD period to the XM note the import should write. 0 means no note and maps to 0. A
// period missing from the table gives -1, so the caller can fail on it instead of comparing
// against a wrong note.
int expected_note(int period) {
  if (period == 0) return 0;
  const auto at = std::find(protracker_periods.begin(), protracker_periods.end(), period);
  return at == protracker_periods.end() ? -1
                                        : xm_note_of_protracker_c1 + static_cast<int>(at - protracker_periods.begin());
}

// A small MOD made in the test: one 32-byte square-wave sample with a loop, `patterns` empty patterns
// played in order, `channels` channels behind `tag`.
struct ModFile {
  // The whole file, built in memory and grown as sample data is appended.
  Bytes bytes;
  // Channels per pattern row; `cell` needs it to find a cell's offset.
  int channels = 4;
  // Start of pattern data: a 20-byte title, 31 sample headers of 30 bytes, two bytes of song
  // length and restart, 128 orders and the 4-byte tag (20 + 930 + 2 + 128 + 4 = 1084).
  static constexpr std::size_t patterns_at = 1084;

  // Zero-fills the header and `patterns` patterns of 64 rows × channels × 4 bytes, then appends
  // the one sample's 32 bytes after them. That is where a reader finds sample data once every
  // pattern the orders name has been skipped.
  ModFile(const char* tag, int channel_count, int patterns) : channels(channel_count) {
    bytes.assign(patterns_at + std::size_t(patterns) * 64 * channels * 4, 0);
    std::memcpy(bytes.data(), "test song", 9);
    std::memcpy(bytes.data() + 20, "square", 6);
    // Sample 1's header starts at byte 20. Offsets 22–23 hold the length in 2-byte words,
    // big-endian, so 16 words cover the 32 data bytes appended below.
    bytes[20 + 23] = 16;  // 16 words
    bytes[20 + 25] = 48;  // volume
    // Bytes 26–27 (loop start) stay 0, so the loop covers all 16 words.
    bytes[20 + 29] = 16;  // loop of 16 words from 0
    // Song length: one order per pattern.
    bytes[950] = static_cast<std::uint8_t>(patterns);
    // Orders play the patterns in sequence: 0, 1, 2, …
    for (int p = 0; p < patterns; ++p) bytes[952 + p] = static_cast<std::uint8_t>(p);
    std::memcpy(bytes.data() + 1080, tag, 4);
    // Sixteen bytes of 64 and sixteen of 0xC0 (−64 as a signed byte): one cycle of a square wave.
    for (int i = 0; i < 32; ++i) bytes.push_back(i < 16 ? 64 : 0xC0);
  }
  // Writes one 4-byte MOD cell. The sample number is split into two nibbles: its high nibble
  // shares byte 0 with the top 4 bits of the 12-bit period, and its low nibble shares byte 2 with
  // the effect. Example: period 428 (0x1AC), sample 1, effect C, parameter 0x20 gives 0x01 0xAC
  // 0x1C 0x20.
  void cell(int pattern, int row, int channel, int period, int sample, int effect, int parameter) {
    // Cells are stored row by row and channel by channel inside each 64-row pattern.
    const std::size_t at = patterns_at + ((std::size_t(pattern) * 64 + row) * channels + channel) * 4;
    bytes[at] = static_cast<std::uint8_t>((sample & 0xF0) | (period >> 8));
    bytes[at + 1] = static_cast<std::uint8_t>(period);
    bytes[at + 2] = static_cast<std::uint8_t>((sample & 15) << 4 | effect);
    bytes[at + 3] = static_cast<std::uint8_t>(parameter);
  }
};

// Converts a real 4-channel MOD and compares the loaded XM directly against the raw file: orders,
// every note, sample numbers, the C/D/F effects, and every sample frame and volume.
TEST(ModuleImportMod, ARealModuleLoadsWithTheNotesEffectsAndSamplesItHolds) {
  const Bytes file = test_data("high-score.mod");
  ASSERT_FALSE(file.empty());
  const tools::tracker::ModuleImport imported = tools::tracker::import_module(file);
  ASSERT_TRUE(imported.module) << imported.refusal;
  EXPECT_EQ(imported.module->format, "MOD (M.K., 4 channels)");
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  ASSERT_EQ(module->channel_count, 4);
  // Byte 950 holds the song length.
  ASSERT_EQ(module->song_length, file[950]);
  // Only the linear-periods flag is masked out and compared.
  EXPECT_EQ(module->flags & music::flag_linear_periods, 0) << "a MOD slides on Amiga periods";
  int patterns = 0;
  // The stored pattern count is the highest of all 128 orders plus one, played or not, because the
  // file holds that many patterns before its samples.
  for (int i = 0; i < 128; ++i) patterns = std::max(patterns, file[952 + i] + 1);
  for (int i = 0; i < module->song_length; ++i) EXPECT_EQ(module->order_table[i], file[952 + i]);

  // Every sample's frames, through whichever copy of its instrument a channel plays.
  std::vector<std::size_t> sample_at(32), sample_length(32);
  // Sample data follows the patterns, each pattern 64 rows × 4 channels × 4 bytes = 1024 bytes,
  // and the samples lie back to back in header order.
  std::size_t data = 1084 + std::size_t(patterns) * 1024;
  for (int s = 1; s <= 31; ++s) {
    sample_at[s] = data;
    // Offset 22 of each 30-byte header is a big-endian length in words, doubled to get bytes (one
    // byte per 8-bit frame).
    sample_length[s] = 2u * (file[20 + (s - 1) * 30 + 22] << 8 | file[20 + (s - 1) * 30 + 23]);
    data += sample_length[s];
  }
  int notes = 0, effects = 0;
  // Indexed by XM instrument number (from 1). Cells that name a sample record it here, because the
  // converter may play one MOD sample through several instrument copies (see the panning test), so
  // frames are compared through whatever instrument each cell uses.
  std::vector<int> sample_of_instrument(module->instrument_count + 1, 0);
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        // Offset of this cell in the file, using the same 4-channel layout as ModFile::cell.
        const std::uint8_t* raw = &file[1084 + ((p * 64 + row) * 4 + channel) * 4];
        const music::PatternCell& cell = cell_at(*module, p, row, channel);
        const int note = expected_note((raw[0] & 15) << 8 | raw[1]);
        // ASSERT: a period missing from ProTracker's table would leave nothing to compare against.
        ASSERT_NE(note, -1) << "a period off ProTracker's table at pattern " << p << " row " << row;
        EXPECT_EQ(cell.note, note) << "pattern " << p << " row " << row << " channel " << channel;
        notes += note != 0;
        // The sample number is rebuilt from byte 0's high nibble and byte 2's high nibble.
        const int sample = (raw[0] & 0xF0) | raw[2] >> 4;
        if (sample != 0) {
          ASSERT_NE(cell.instrument, 0);
          sample_of_instrument[cell.instrument] = sample;
        }
        const int effect = raw[2] & 15;
        // Only C, D and F are expected to pass through unchanged; the other effects have their own
        // table test below.
        if (effect == 0xC || effect == 0xF || effect == 0xD) {  // carried as they are
          EXPECT_EQ(cell.effect_type, effect);
          EXPECT_EQ(cell.effect_parameter, raw[3]);
          ++effects;
        }
      }
    }
  }
  // Lower bounds, so the checks above cannot pass on a file whose notes or effects went unread.
  EXPECT_GT(notes, 100);
  EXPECT_GT(effects, 0);
  for (int i = 1; i <= module->instrument_count; ++i) {
    const int s = sample_of_instrument[i];
    // Skips instruments no cell used and samples with no data.
    if (s == 0 || sample_length[s] == 0) continue;
    const music::Instrument& instrument = module->instruments[i - 1];
    ASSERT_EQ(instrument.sample_count, 1);
    const music::Sample& sample = *instrument.samples[0];
    ASSERT_EQ(sample.length, sample_length[s]) << "instrument " << i;
    for (std::size_t f = 0; f < sample.length; ++f) {
      // The loader keeps frames as 16-bit values, so each signed 8-bit byte is expected scaled by
      // 256.
      ASSERT_EQ(sample.data[f], static_cast<std::int8_t>(file[sample_at[s] + f]) * 256) << "instrument " << i;
    }
    // Offset 25 is the volume; values above 64 are expected clamped to 64.
    EXPECT_EQ(sample.volume, std::min<int>(file[20 + (s - 1) * 30 + 25], 64));
  }
}

// One file per tag. Each puts a cell in the last channel, which only lands there if both the
// channel count and the cell size are read right for that tag.
TEST(ModuleImportMod, EachChannelTagGivesItsChannelsAndCellLayout) {
  struct Case {
    const char* tag;
    int channels;
  };
  const Case cases[] = {{"M.K.", 4},  {"M!K!", 4},  {"FLT4", 4},  {"6CHN", 6}, {"8CHN", 8},
                        {"12CH", 12}, {"32CH", 32}, {"48CH", 48}, {"TDZ3", 3}, {"CD81", 8}};
  for (const Case& c : cases) {
    ModFile mod(c.tag, c.channels, 1);
    // Period 428 with sample 1 and effect C20, at row 10 of the last channel.
    mod.cell(0, 10, c.channels - 1, 428, 1, 0xC, 0x20);
    const auto imported = tools::tracker::import_module(mod.bytes);
    ASSERT_TRUE(imported.module) << c.tag << ": " << imported.refusal;
    const music::OwnedModule module = loaded_xm(imported.module->xm);
    ASSERT_TRUE(module) << c.tag;
    EXPECT_EQ(module->channel_count, c.channels) << c.tag;
    const music::PatternCell& cell = cell_at(*module, 0, 10, c.channels - 1);
    EXPECT_EQ(cell.note, 49) << c.tag << ": the Amiga's C-2 is the XM's C-4";
    EXPECT_NE(cell.instrument, 0) << c.tag;
    EXPECT_EQ(cell.effect_type, 0xC) << c.tag;
    EXPECT_EQ(cell.effect_parameter, 0x20) << c.tag;
  }
}

// FLT8 keeps each 8-channel pattern as two 4-channel ones, and its orders count those.
TEST(ModuleImportMod, Flt8PatternsAreJoinedFromTheirHalves) {
  // Four 4-channel blocks make two 8-channel patterns. The file's orders name blocks, so orders 2
  // and 0 are expected to become XM orders 1 and 0.
  ModFile mod("FLT8", 4, 4);  // four 4-channel blocks: two 8-channel patterns
  mod.bytes[950] = 2;
  mod.bytes[952] = 2;
  mod.bytes[953] = 0;
  // Block 2 is the first half (channels 1–4) of XM pattern 1.
  mod.cell(2, 0, 0, 428, 1, 0, 0);  // pattern 1, channel 1
  // Block 3 is the second half, so its channel index 3 becomes XM channel index 7; period 214 is
  // the XM's C-5, note 61.
  mod.cell(3, 5, 3, 214, 1, 0, 0);  // pattern 1, channel 8
  const auto imported = tools::tracker::import_module(mod.bytes);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  EXPECT_EQ(module->channel_count, 8);
  EXPECT_EQ(module->order_table[0], 1);
  EXPECT_EQ(module->order_table[1], 0);
  // Block 2's period 428 becomes note 49 in channel 1.
  EXPECT_EQ(cell_at(*module, 1, 0, 0).note, 49);
  EXPECT_EQ(cell_at(*module, 1, 5, 7).note, 61);
}

// Soundtracker's 15-sample files carry no tag; the header tells them.
TEST(ModuleImportMod, A15SampleSoundtrackerFileIsRead) {
  // With 15 sample headers the song length sits at 20 + 15 × 30 = 470, the orders follow, and one
  // pattern starts at 600 with no tag before it. The file is 600 header bytes, one 1024-byte
  // pattern, then sample data.
  Bytes st(600 + 1024, 0);
  std::memcpy(st.data(), "old song", 8);
  std::memcpy(st.data() + 20, "bass", 4);
  // 8 words = 16 bytes, matching the 16 data bytes appended below.
  st[20 + 23] = 8;
  st[20 + 25] = 64;
  // A loop length of 1 word.
  st[20 + 29] = 1;
  st[470] = 1;
  st[600 + 4 * 3] = 0x01;  // row 0, channel 4: period 0x1AC (428), sample 1
  st[600 + 4 * 3 + 1] = 0xAC;
  st[600 + 4 * 3 + 2] = 0x10;
  // Frames 0, 8, …, 120; the last is checked below as 120 × 256.
  for (int i = 0; i < 16; ++i) st.push_back(static_cast<std::uint8_t>(i * 8));
  const auto imported = tools::tracker::import_module(st);
  ASSERT_TRUE(imported.module) << imported.refusal;
  EXPECT_EQ(imported.module->format, "MOD (15 samples, 4 channels)");
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  EXPECT_EQ(cell_at(*module, 0, 0, 3).note, 49);
  const music::PatternCell& cell = cell_at(*module, 0, 0, 3);
  ASSERT_NE(cell.instrument, 0);
  const music::Sample& sample = *module->instruments[cell.instrument - 1].samples[0];
  ASSERT_EQ(sample.length, 16u);
  EXPECT_EQ(sample.data[15], 120 * 256);
}

// What a MOD's effect means in an XM: the same, made explicit, kept with a word, or left out with one.
TEST(ModuleImportMod, EffectsAreCarriedOrReportedWithTheirPlace) {
  // Each effect is placed at pattern 1, rows 17 and 40, channel index 2. The report must count 2
  // uses and name the first, with patterns and rows counted from 0 and channels from 1.
  struct Case {
    int effect, parameter;
    int xm_effect, xm_parameter;
    const char* finding;  // what the report says of it, or nullptr for nothing
  };
  // A parameter of 0 for 1, 5 and 6 keeps or drops only what it says; E A0 (a fine slide by 0)
  // disappears; 7xy is kept but reported; E0x, EFx, E5x and F00 are dropped with a report line;
  // F7D passes through.
  const Case cases[] = {
      {0xA, 0x00, 0, 0, nullptr},  // "slide by nothing", where an XM would repeat the last slide
      {0x1, 0x00, 0, 0, nullptr},
      {0x5, 0x00, 0x3, 0x00, nullptr},
      {0x6, 0x00, 0x4, 0x00, nullptr},
      {0xA, 0x04, 0xA, 0x04, nullptr},
      {0xE, 0xA0, 0, 0, nullptr},
      {0x7, 0x34, 0x7, 0x34, "effect 7xy (tremolo)"},
      {0xE, 0x01, 0, 0, "effect E0x (Amiga filter)"},
      {0xE, 0xF3, 0, 0, "effect EFx (invert loop)"},
      {0xE, 0x52, 0, 0, "effect E5x (set finetune)"},
      {0xF, 0x00, 0, 0, "effect F00 (stop the song)"},
      {0xF, 0x7D, 0xF, 0x7D, nullptr},
  };
  for (const Case& c : cases) {
    ModFile mod("M.K.", 4, 2);
    // Period 0 and sample 0: an effect-only cell.
    mod.cell(1, 17, 2, 0, 0, c.effect, c.parameter);
    mod.cell(1, 40, 2, 0, 0, c.effect, c.parameter);
    const auto imported = tools::tracker::import_module(mod.bytes);
    ASSERT_TRUE(imported.module) << imported.refusal;
    const music::OwnedModule module = loaded_xm(imported.module->xm);
    ASSERT_TRUE(module);
    const music::PatternCell& cell = cell_at(*module, 1, 17, 2);
    EXPECT_EQ(cell.effect_type, c.xm_effect) << std::hex << c.effect << " " << c.parameter;
    EXPECT_EQ(cell.effect_parameter, c.xm_parameter) << std::hex << c.effect << " " << c.parameter;
    if (!c.finding) continue;
    const tools::tracker::ReportLine* line = imported.module->report.find(c.finding);
    ASSERT_NE(line, nullptr) << c.finding;
    EXPECT_EQ(line->count, 2) << c.finding;
    EXPECT_EQ(line->first, "pattern 1, row 17, channel 3") << c.finding;
    // The report's table rows must carry both the finding and its first place.
    const std::vector<std::string> table = imported.module->report.table();
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const std::string& row) {
      return row.find(c.finding) != std::string::npos && row.find("pattern 1, row 17, channel 3") != std::string::npos;
    })) << c.finding;
  }
}

// The Amiga's left-right-right-left: a sample played on a left and a right channel sounds on both sides.
TEST(ModuleImportMod, ChannelsKeepTheirSidesThroughInstrumentCopies) {
  // Channels 0 and 1 play sample 1 on the same row, and channel 3 plays it a row later.
  ModFile mod("M.K.", 4, 1);
  mod.cell(0, 0, 0, 428, 1, 0, 0);
  mod.cell(0, 0, 1, 428, 1, 0, 0);
  mod.cell(0, 1, 3, 428, 1, 0, 0);
  const auto imported = tools::tracker::import_module(mod.bytes);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  // A cell's panning is read through the instrument copy that cell plays.
  const auto panning_of = [&](int row, int channel) {
    return module->instruments[cell_at(*module, 0, row, channel).instrument - 1].samples[0]->panning;
  };
  // Channel 1 is expected left of centre and channel 2 right of it.
  EXPECT_LT(panning_of(0, 0), 128);
  EXPECT_GT(panning_of(0, 1), 128);
  // Channel 4 is a left channel like channel 1, so it is expected to reuse the same left-panned
  // copy.
  EXPECT_EQ(panning_of(1, 3), panning_of(0, 0));
  EXPECT_EQ(cell_at(*module, 0, 0, 0).instrument, 1) << "the first use keeps the sample's number";
}

// Broken and hostile files: each is refused with its reason, or read safely with what it holds.
TEST(ModuleImportMod, BrokenFilesAreRefusedWithAReasonOrReadSafely) {
  // Builds a one-pattern M.K. file, then applies one change to its bytes.
  const auto mod_with = [](auto change) {
    ModFile mod("M.K.", 4, 1);
    change(mod.bytes);
    return mod.bytes;
  };
  // Takes the bytes by value, so `plain` stays whole for every other case.
  const auto cut = [](Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const Bytes plain = mod_with([](Bytes&) {});
  // A cut below 1084 bytes leaves no full tag. Byte 20+22 makes sample 1's length 0xFF10 words.
  // Byte 20+26 moves its loop start past its 16 words. Bytes 1084 and 1086 give row 0, channel 1
  // sample 0x10 | 0xF = 31, which has no header data.
  const HostileCase cases[] = {
      {"empty", {}, "not a module this import reads", nullptr},
      {"cut before the tag", cut(plain, 1083), "not a module this import reads", nullptr},
      {"no orders", mod_with([](Bytes& b) { b[950] = 0; }), "the song has no orders", nullptr},
      {"unknown tag", mod_with([](Bytes& b) { std::memcpy(&b[1080], "WHAT", 4); }), "not a module this import reads",
       nullptr},
      {"0 channels", mod_with([](Bytes& b) { std::memcpy(&b[1080], "00CH", 4); }), "not a module this import reads",
       nullptr},
      {"cut inside the patterns", cut(plain, 1500), nullptr, "patterns cut short by the end of the file"},
      {"a sample longer than the file", mod_with([](Bytes& b) { b[20 + 22] = 0xFF; }), nullptr,
       "sample data cut short by the end of the file"},
      {"a loop beyond the sample", mod_with([](Bytes& b) { b[20 + 26] = 0x40; }), nullptr,
       "loop beyond the sample's end"},
      {"orders naming 255 patterns the file lacks", mod_with([](Bytes& b) { b[952] = 255; }), nullptr, nullptr},
      {"sample number 31 of nothing", mod_with([](Bytes& b) {
         b[1084] = 0x10;
         b[1086] = 0xF0;
       }),
       nullptr, nullptr},
  };
  for (const HostileCase& c : cases) expect_hostile_outcome(c);
}

// Every prefix of a real module is read without a fault: the sanitizer run watches the reads.
TEST(ModuleImportMod, EveryCutOfARealModuleIsReadSafely) {
  const Bytes file = test_data("high-score.mod");
  ASSERT_FALSE(file.empty());
  // Every size up to 1200 (the header and the start of the patterns), then steps of 997 through
  // the rest.
  for (std::size_t size = 0; size < file.size(); size += size < 1200 ? 1 : 997) {
    // `read_mod` on the prefix decides the expectation: if it reads a song, the full import must
    // give a module; otherwise the read must give a reason.
    const auto read = tools::tracker::read_mod({file.data(), size});
    if (read.song) {
      const auto imported = tools::tracker::import_module({file.data(), size});
      EXPECT_TRUE(imported.module) << size << ": " << imported.refusal;
    } else {
      EXPECT_FALSE(read.refusal.empty()) << size;
    }
  }
}

// --- S3M --------------------------------------------------------------------------------------------

struct S3mCell {
  // Row (0–63) and channel slot (0–31) of one packed cell.
  int row, slot;
  // 255 means no note, 0 no instrument, −1 no volume, 0 no command; `pack` leaves out whatever is
  // absent.
  int note = 255, instrument = 0, volume = -1, command = 0, info = 0;
};

// A small S3M made in the test: channel slots 0 (L1) and 1 (R1) play samples, instrument 1 is an unsigned 8-bit
// sample of 16 frames with a loop at 16726 Hz (an octave above the XM's C-4); patterns hold the cells
// given, orders as given.
struct S3mFile {
  // Enough for the header, instrument, patterns and the 64 bytes from sample_at where the 16
  // sample bytes go.
  Bytes bytes = Bytes(0x1000 + 64, 0);
  // Each offset is a multiple of 16, because the file stores them as 16-byte units.
  static constexpr std::size_t instrument_at = 0x100, patterns_at = 0x200, sample_at = 0x1000;

  S3mFile(const std::vector<std::uint8_t>& orders, const std::vector<std::vector<S3mCell>>& patterns) {
    std::memcpy(bytes.data(), "test s3m", 8);
    bytes[0x1C] = 0x1A;
    bytes[0x1D] = 16;
    // Order count, 1 instrument, and pattern count.
    put16(0x20, static_cast<std::uint16_t>(orders.size()));
    put16(0x22, 1);
    put16(0x24, static_cast<std::uint16_t>(patterns.size()));
    put16(0x2A, 2);  // unsigned samples
    std::memcpy(&bytes[0x2C], "SCRM", 4);
    bytes[0x30] = 64;
    bytes[0x31] = 6;
    bytes[0x32] = 125;
    bytes[0x33] = 0x80 | 48;
    // All 32 channel settings start at 255 (unused); only the two slots below are given sides.
    std::fill(&bytes[0x40], &bytes[0x60], 255);
    bytes[0x40] = 0;  // L1
    bytes[0x41] = 8;  // R1
    std::copy(orders.begin(), orders.end(), &bytes[0x60]);
    // The instrument's pointer, then one per pattern, follow the orders; each is a 16-bit count of
    // 16-byte units.
    const std::size_t pointers = 0x60 + orders.size();
    put16(pointers, instrument_at / 16);
    bytes[instrument_at] = 1;
    // Instrument offsets 0x0E–0x0F take the sample data offset in 16-byte units (0x1000 / 16 =
    // 0x100); offset 0x0D stays 0.
    bytes[instrument_at + 0x0E] = sample_at / 16 & 255;
    bytes[instrument_at + 0x0F] = sample_at / 16 >> 8;
    // Length 16 frames, loop from 4 to 16.
    put16(instrument_at + 0x10, 16);
    put16(instrument_at + 0x14, 4);
    put16(instrument_at + 0x18, 16);
    bytes[instrument_at + 0x1C] = 40;
    bytes[instrument_at + 0x1F] = 1;
    // 16726 Hz, twice 8363, one octave up.
    put16(instrument_at + 0x20, 16726);
    std::memcpy(&bytes[instrument_at + 0x4C], "SCRS", 4);
    // Unsigned 8-bit frames: 128 + i × 8 stands for the signed value i × 8.
    for (int i = 0; i < 16; ++i) bytes[sample_at + i] = static_cast<std::uint8_t>(128 + i * 8);
    std::size_t at = patterns_at;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
      // Pattern pointer p in 16-byte units; `at` is always 16-aligned here.
      put16(pointers + 2 + 2 * p, static_cast<std::uint16_t>(at / 16));
      at = pack(at, patterns[p]);
      // Rounds up to the next multiple of 16 so the next pattern's pointer can be stored.
      at = (at + 15) & ~std::size_t{15};
    }
  }
  void put16(std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  // Packs one pattern: a 2-byte length, then for each of 64 rows the row's cells in vector order,
  // each as a flag byte and its fields, and a 0 byte to end the row. Returns the offset after the
  // pattern.
  std::size_t pack(std::size_t at, const std::vector<S3mCell>& cells) {
    const std::size_t start = at;
    at += 2;
    for (int row = 0; row < 64; ++row) {
      for (const S3mCell& c : cells) {
        if (c.row != row) continue;
        // The flag byte holds the slot in its low 5 bits; 0x20 means a note and instrument follow,
        // 0x40 a volume, 0x80 a command and its info.
        const int what =
            c.slot | (c.note != 255 || c.instrument ? 0x20 : 0) | (c.volume >= 0 ? 0x40 : 0) | (c.command ? 0x80 : 0);
        bytes[at++] = static_cast<std::uint8_t>(what);
        if (what & 0x20) {
          bytes[at++] = static_cast<std::uint8_t>(c.note);
          bytes[at++] = static_cast<std::uint8_t>(c.instrument);
        }
        if (what & 0x40) bytes[at++] = static_cast<std::uint8_t>(c.volume);
        if (what & 0x80) {
          bytes[at++] = static_cast<std::uint8_t>(c.command);
          bytes[at++] = static_cast<std::uint8_t>(c.info);
        }
      }
      bytes[at++] = 0;
    }
    // The stored length counts from the start of the length field itself.
    put16(start, static_cast<std::uint16_t>(at - start));
    return at;
  }
};

// Maps an effect letter to its number: A is 1, Z is 26.
constexpr int s3m_letter(char c) { return c - 'A' + 1; }

// Converts a real S3M and compares it with the raw file: channel mapping, orders without markers,
// each cell's note and volume, each sample's frames and pitch.
TEST(ModuleImportS3m, ARealModuleLoadsWithTheNotesVolumesAndSamplesItHolds) {
  const Bytes file = test_data("gd-giirm.s3m");
  ASSERT_FALSE(file.empty());
  // Little-endian 16-bit read.
  const auto u16 = [&](std::size_t at) { return file[at] | file[at + 1] << 8; };
  const tools::tracker::ModuleImport imported = tools::tracker::import_module(file);
  ASSERT_TRUE(imported.module) << imported.refusal;
  EXPECT_EQ(imported.module->format, "S3M");
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  const int orders = u16(0x20), instruments = u16(0x22), patterns = u16(0x24);
  std::vector<int> xm_channel(32, -1);
  int channels = 0;
  for (int c = 0; c < 32; ++c) {
    // Slots with a setting below 16 are expected as XM channels, numbered in slot order; all
    // others are dropped.
    if (file[0x40 + c] < 16) xm_channel[c] = channels++;
  }
  ASSERT_EQ(module->channel_count, channels);
  std::vector<int> played;
  // 255 ends the song and 254 is a skip marker; neither is expected in the XM's orders.
  for (int i = 0; i < orders && file[0x60 + i] != 255; ++i) {
    if (file[0x60 + i] != 254) played.push_back(file[0x60 + i]);
  }
  ASSERT_EQ(module->song_length, static_cast<int>(played.size()));
  for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(module->order_table[i], played[i]);

  // Notes and volumes of every cell, and which sample each note's instrument plays.
  std::vector<int> sample_of_instrument(module->instrument_count + 1, 0);
  int notes = 0;
  for (int p = 0; p < patterns; ++p) {
    // Pattern pointers follow the orders and the instrument pointers; the +2 skips the pattern's
    // length field.
    std::size_t at = std::size_t(u16(0x60 + orders + 2 * instruments + 2 * p)) * 16 + 2;
    for (int row = 0; row < 64; ++row) {
      // Reads cells until the 0 byte that ends the row.
      for (std::uint8_t what; (what = file[at++]) != 0;) {
        const int slot = what & 31;
        int note = -1, instrument = 0, volume = -1;
        if (what & 0x20) note = file[at], instrument = file[at + 1], at += 2;
        if (what & 0x40) volume = file[at++];
        if (what & 0x80) at += 2;
        // The cell's bytes are consumed before slots with no XM channel are skipped, so `at` stays
        // in step.
        if (xm_channel[slot] < 0) continue;
        const music::PatternCell& cell = cell_at(*module, p, row, xm_channel[slot]);
        if (note >= 0 && note < 254) {
          // High nibble is the octave, low nibble the semitone. Example: 0x40 gives 4 × 12 + 0 + 1
          // = 49, the XM's C-4.
          EXPECT_EQ(cell.note, (note >> 4) * 12 + (note & 15) + 1) << "pattern " << p << " row " << row;
          ++notes;
        }
        if (note == 254) {
          EXPECT_EQ(cell.note, music::note_key_off);
        }
        if (volume >= 0) {
          // The XM's volume column holds 0x10 + volume; S3M volumes above 64 are expected clamped.
          EXPECT_EQ(cell.volume, 0x10 + std::min(volume, 64));
        }
        if (instrument != 0) sample_of_instrument[cell.instrument] = instrument;
      }
    }
  }
  EXPECT_GT(notes, 1000);
  for (int i = 1; i <= module->instrument_count; ++i) {
    const int s = sample_of_instrument[i];
    if (s == 0) continue;
    const std::size_t header = std::size_t(u16(0x60 + orders + 2 * (s - 1))) * 16;
    // A 24-bit offset in 16-byte units: its high byte at 0x0D, its low 16 bits at 0x0E.
    const std::size_t data = (std::size_t(file[header + 0x0D]) << 16 | u16(header + 0x0E)) * 16;
    const music::Sample& sample = *module->instruments[i - 1].samples[0];
    // The frames after a loop never sound and are left out.
    const bool loops = file[header + 0x1F] & 1;
    const std::uint32_t length = u16(header + 0x10) | u16(header + 0x12) << 16, loop_end = u16(header + 0x18);
    // With a loop, frames past the loop end are dropped; without one, the full 32-bit length
    // stays.
    ASSERT_EQ(sample.length, loops ? std::min(length, loop_end) : length) << "instrument " << i;
    for (std::uint32_t f = 0; f < sample.length; ++f) {
      // XOR with 0x80 turns an unsigned 8-bit frame into the signed one, then it is scaled to 16
      // bits.
      ASSERT_EQ(sample.data[f], static_cast<std::int8_t>(file[data + f] ^ 0x80) * 256) << "instrument " << i;
    }
    const double rate = u16(header + 0x20) | u16(header + 0x22) << 16;
    const double semitones = sample.relative_note + sample.finetune / 128.0;
    // The XM gives pitch as a relative note and finetune (1/128 semitones) above 8363 Hz, and this
    // must come within 0.1% of the S3M's rate. For 16726 Hz that is about 12 semitones.
    EXPECT_NEAR(8363 * std::exp2(semitones / 12), rate, rate * 0.001) << "instrument " << i;
  }
}

// Scream Tracker's effects in the XM's, with its one shared parameter memory made explicit.
TEST(ModuleImportS3m, EffectsAreCarriedWithTheirMemoryOrReportedWithTheirPlace) {
  struct Case {
    int command, info;
    int xm_effect, xm_parameter;
    const char* finding;  // what the report says of it, or nullptr for nothing
  };
  // Ordinary D and E slides keep their numbers. Fine (F) and extra fine (E) forms become the XM's
  // extended and X forms. A above 31, S0x, XA4 and Zxx are reported, and dropped or capped. Rxy
  // and Uxy become XM effects but are still reported.
  const Case cases[] = {
      {s3m_letter('D'), 0x05, 0xA, 0x05, nullptr},
      {s3m_letter('D'), 0x50, 0xA, 0x50, nullptr},
      {s3m_letter('D'), 0xF3, 0xE, 0xB3, nullptr},
      {s3m_letter('D'), 0x3F, 0xE, 0xA3, nullptr},
      {s3m_letter('E'), 0x12, 0x2, 0x12, nullptr},
      {s3m_letter('E'), 0xF2, 0xE, 0x22, nullptr},
      {s3m_letter('E'), 0xE2, 0x21, 0x22, nullptr},
      {s3m_letter('F'), 0x12, 0x1, 0x12, nullptr},
      {s3m_letter('C'), 0x12, 0xD, 0x12, nullptr},
      {s3m_letter('J'), 0x47, 0x0, 0x47, nullptr},
      {s3m_letter('Q'), 0x83, 0x1B, 0x83, nullptr},
      {s3m_letter('V'), 0x20, 0x10, 0x20, nullptr},
      {s3m_letter('T'), 0x90, 0xF, 0x90, nullptr},
      {s3m_letter('X'), 0x40, 0x8, 0x80, nullptr},
      {s3m_letter('S'), 0xB2, 0xE, 0x62, nullptr},
      {s3m_letter('S'), 0xD3, 0xE, 0xD3, nullptr},
      {s3m_letter('A'), 0x28, 0xF, 0x1F, "speed above 31"},
      {s3m_letter('S'), 0x01, 0, 0, "effect S0x (filter)"},
      {s3m_letter('R'), 0x44, 0x7, 0x44, "effect Rxy (tremolo)"},
      {s3m_letter('X'), 0xA4, 0, 0, "effect XA4 (surround)"},
      {s3m_letter('Z'), 0x10, 0, 0, "effect Zxx (MIDI macro, such as a filter)"},
      {s3m_letter('U'), 0x45, 0x4, 0x42, "effect Uxy (fine vibrato)"},
  };
  for (const Case& c : cases) {
    // Pattern 0 is empty. Pattern 1 uses the effect at rows 17 and 40 of slot 1 (R1, XM channel
    // index 1), so the report expects 2 uses with the first at "channel 2".
    S3mFile s3m({0, 1}, {{}, {{17, 1, 255, 0, -1, c.command, c.info}, {40, 1, 255, 0, -1, c.command, c.info}}});
    const auto imported = tools::tracker::import_module(s3m.bytes);
    ASSERT_TRUE(imported.module) << imported.refusal;
    const music::OwnedModule module = loaded_xm(imported.module->xm);
    ASSERT_TRUE(module);
    const music::PatternCell& cell = cell_at(*module, 1, 17, 1);
    // Prints the effect back as its letter and hex info.
    EXPECT_EQ(cell.effect_type, c.xm_effect) << char('A' + c.command - 1) << std::hex << c.info;
    EXPECT_EQ(cell.effect_parameter, c.xm_parameter) << char('A' + c.command - 1) << std::hex << c.info;
    if (!c.finding) continue;
    const tools::tracker::ReportLine* line = imported.module->report.find(c.finding);
    ASSERT_NE(line, nullptr) << c.finding;
    EXPECT_EQ(line->count, 2) << c.finding;
    EXPECT_EQ(line->first, "pattern 1, row 17, channel 2") << c.finding;
  }
}

// A parameter of 0 repeats the last one given to any of Scream Tracker's sharing effects, in the order
// the song plays its patterns, and jumps land where the orders land once the skip markers are gone.
TEST(ModuleImportS3m, SharedMemoryAndJumpsFollowTheSong) {
  const int D = s3m_letter('D'), E = s3m_letter('E'), B = s3m_letter('B');
  // Orders play pattern 1, then a skip marker, then pattern 0; the 255 ends the song, so the last
  // 0 never plays. In play order the slides run D05, D00, E03, D00 in pattern 1, then D00 in
  // pattern 0, and B02 jumps to file order 2.
  S3mFile s3m({1, 254, 0, 255, 0}, {{{0, 0, 255, 0, -1, D, 0x00}, {1, 0, 255, 0, -1, B, 0x02}},
                                    {{0, 0, 255, 0, -1, D, 0x05},
                                     {1, 0, 255, 0, -1, D, 0x00},
                                     {2, 0, 255, 0, -1, E, 0x03},
                                     {3, 0, 255, 0, -1, D, 0x00}}});
  const auto imported = tools::tracker::import_module(s3m.bytes);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  ASSERT_EQ(module->song_length, 2);
  EXPECT_EQ(module->order_table[0], 1);
  EXPECT_EQ(module->order_table[1], 0);
  const auto effect = [&](int pattern, int row) {
    const music::PatternCell& cell = cell_at(*module, pattern, row, 0);
    return std::make_pair(int{cell.effect_type}, int{cell.effect_parameter});
  };
  EXPECT_EQ(effect(1, 0), std::make_pair(0xA, 0x05));
  // D00 repeats the 05 given just before.
  EXPECT_EQ(effect(1, 1), std::make_pair(0xA, 0x05));
  EXPECT_EQ(effect(1, 2), std::make_pair(0x2, 0x03));
  EXPECT_EQ(effect(1, 3), std::make_pair(0xA, 0x03)) << "D00 after E03 slides down by 3";
  // Pattern 0's D00 plays after pattern 1's last parameter, 03, so it is written as 03 even though
  // pattern 0 comes first in the file.
  EXPECT_EQ(effect(0, 0), std::make_pair(0xA, 0x03)) << "pattern 0 plays after pattern 1";
  // File order 2 sits after the dropped marker, so it becomes the XM's order 1.
  EXPECT_EQ(effect(0, 1), std::make_pair(0xB, 0x01)) << "order 2 is the XM's second order";
}

// XM's F takes 32 and above as a tempo: a slower speed plays as speed 31 at a tempo that keeps each row's
// length, and the tempo comes back with the next speed the song sets.
TEST(ModuleImportS3m, SpeedsAbove31KeepTheRowsLength) {
  const int A = s3m_letter('A');
  // Speed 40 at row 4 and speed 6 at row 9, both in slot 1 (XM channel 1).
  S3mFile s3m({0}, {{{4, 1, 255, 0, -1, A, 40}, {9, 1, 255, 0, -1, A, 6}}});
  const auto imported = tools::tracker::import_module(s3m.bytes);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  const auto effect = [&](int row, int channel) {
    const music::PatternCell& cell = cell_at(*module, 0, row, channel);
    return std::make_pair(int{cell.effect_type}, int{cell.effect_parameter});
  };
  EXPECT_EQ(effect(4, 1), std::make_pair(0xF, 31));
  // The added tempo is expected on channel 0, which has no effect of its own on these rows. 125 ×
  // 31 / 40 = 96 in integer division: 31 ticks at 96 last about as long as 40 at 125.
  EXPECT_EQ(effect(4, 0), std::make_pair(0xF, 125 * 31 / 40)) << "40 ticks at 125 last as long as 31 at 96";
  EXPECT_EQ(effect(9, 1), std::make_pair(0xF, 6));
  // Speed 6 fits the XM, so the song's tempo of 125 is set again beside it.
  EXPECT_EQ(effect(9, 0), std::make_pair(0xF, 125));
  const tools::tracker::ReportLine* line = imported.module->report.find("speed above 31");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->first, "pattern 0, row 4, channel 2");
}

TEST(ModuleImportS3m, BrokenFilesAreRefusedWithAReasonOrReadSafely) {
  // Row 0, slot 0: note 0x40, instrument 1, volume 30. Row 5, slot 1: note 0x51, instrument 1.
  const std::vector<std::vector<S3mCell>> one_pattern = {{{0, 0, 0x40, 1, 30, 0, 0}, {5, 1, 0x51, 1, -1, 0, 0}}};
  const auto s3m_with = [&](auto change) {
    S3mFile s3m({0}, one_pattern);
    change(s3m.bytes);
    return s3m.bytes;
  };
  // With one order at 0x60, the instrument pointer is at 0x61–0x62 and the pattern pointer at
  // 0x63–0x64; 0xFFFF units lies far past the file. Instrument offset 0x12 is the high half of the
  // length, so 0x10 there states 0x100010 frames. 0x01F4 at 0x22 is 500 instruments. Four 0xFF
  // bytes at 0x10 state 0xFFFFFFFF frames.
  const HostileCase cases[] = {
      {"no channel plays samples", s3m_with([](Bytes& b) { std::fill(&b[0x40], &b[0x60], 255); }),
       "no channel plays samples", nullptr},
      {"the song ends before its first order", s3m_with([](Bytes& b) { b[0x60] = 255; }), "the song has no orders",
       nullptr},
      {"only skip markers", s3m_with([](Bytes& b) { b[0x60] = 254; }), "the song has no orders", nullptr},
      {"cut before the orders", s3m_with([](Bytes& b) { b.resize(0x50); }), "the song has no orders", nullptr},
      {"cut inside the pattern", s3m_with([](Bytes& b) { b.resize(S3mFile::patterns_at + 5); }), nullptr, nullptr},
      {"a sample past the end", s3m_with([](Bytes& b) { b[S3mFile::instrument_at + 0x12] = 0x10; }), nullptr,
       "sample data cut short by the end of the file"},
      {"an instrument pointer past the end", s3m_with([](Bytes& b) {
         b[0x61] = 0xFF;
         b[0x62] = 0xFF;
       }),
       nullptr, nullptr},
      {"a pattern pointer past the end", s3m_with([](Bytes& b) {
         b[0x63] = 0xFF;
         b[0x64] = 0xFF;
       }),
       nullptr, nullptr},
      {"an order naming a pattern the file lacks", s3m_with([](Bytes& b) { b[0x60] = 200; }), nullptr, nullptr},
      {"500 instruments", s3m_with([](Bytes& b) {
         b[0x22] = 0xF4;
         b[0x23] = 0x01;
       }),
       nullptr, "500 instruments"},
      {"an AdLib instrument", s3m_with([](Bytes& b) { b[S3mFile::instrument_at] = 2; }), nullptr, "AdLib instrument"},
      {"a sample stating four billion frames",
       s3m_with([](Bytes& b) { std::fill_n(&b[S3mFile::instrument_at + 0x10], 4, 0xFF); }), nullptr,
       "sample of more than 16777216 frames"},
  };
  for (const HostileCase& c : cases) expect_hostile_outcome(c);
}

// A stereo 16-bit sample is mixed to one channel, and the report says so.
TEST(ModuleImportS3m, AStereoSampleIsMixedToOneChannel) {
  // One note of instrument 1 at row 0, slot 0.
  S3mFile s3m({0}, {{{0, 0, 0x40, 1, -1, 0, 0}}});
  Bytes& b = s3m.bytes;
  // Loop, stereo and 16-bit, as the test's comment gives them.
  b[S3mFile::instrument_at + 0x1F] = 1 | 2 | 4;
  // 16 frames × 2 bytes × 2 channels: all 16 left frames come first, then the 16 right frames.
  b.resize(S3mFile::sample_at + 16 * 2 * 2);
  for (int i = 0; i < 16; ++i) {
    // Unsigned 16-bit: left is 1000 × i and right −1000 as signed values.
    const std::uint16_t left = static_cast<std::uint16_t>(0x8000 + 1000 * i), right = 0x8000 - 1000;
    b[S3mFile::sample_at + 2 * i] = left & 255;
    b[S3mFile::sample_at + 2 * i + 1] = left >> 8;
    b[S3mFile::sample_at + 32 + 2 * i] = right & 255;
    b[S3mFile::sample_at + 32 + 2 * i + 1] = right >> 8;
  }
  const auto imported = tools::tracker::import_module(b);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  const music::Sample& sample = *module->instruments[0].samples[0];
  ASSERT_EQ(sample.length, 16u);
  EXPECT_EQ(sample.stored_bits, 16);
  // Each frame is the mean of the two sides. Example: i = 3 gives (3000 − 1000) / 2 = 1000.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sample.data[i], (1000 * i - 1000) / 2) << i;
  const tools::tracker::ReportLine* line = imported.module->report.find("stereo sample");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->first, "sample 1");
}

// --- IT ---------------------------------------------------------------------------------------------

// Writes values of any width from the lowest bit of each byte up, as IT's compressed samples store them.
struct BitWriter {
  // Packed output; only the last byte is still being filled.
  Bytes bytes;
  // Next free bit in the last byte; 0 means a new byte is started on the next bit written.
  int bit = 0;
  // Writes the low `width` bits of `value`, least significant first. Example: 3 bits into a byte
  // that already holds 4 bits fill bits 4–6.
  void put(std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
      if (bit == 0) bytes.push_back(0);
      bytes.back() |= static_cast<std::uint8_t>((value >> i & 1) << bit);
      bit = (bit + 1) & 7;
    }
  }
};

// One compressed block: its 16-bit length, then its bits.
void append_block(Bytes& data, const BitWriter& block) {
  // Block length in bytes, little-endian.
  data.push_back(static_cast<std::uint8_t>(block.bytes.size()));
  data.push_back(static_cast<std::uint8_t>(block.bytes.size() >> 8));
  data.insert(data.end(), block.bytes.begin(), block.bytes.end());
}

// Every way the width changes and every width range, in 8 and 16 bits, each stream decoded once as IT
// 2.14 (one delta) and once as IT 2.15 (the sum of the sums).
TEST(ModuleImportIt, CompressedSamplesDecodeThroughEveryWidthChange) {
  struct Case {
    const char* what;
    bool sixteen_bit;
    Bytes data;
    std::vector<int> deltas;  // what the stream holds, frame after frame
  };
  // 8 bits: 9-bit deltas; a change to 4 bits (full-width marker); 4-bit deltas, one negative; a change to
  // 7 bits (small-width marker: 1000, then 6 - 1 in three bits); 7-bit deltas, one negative; a change
  // back to 9 (middle-width marker: border 59 plus 8).
  BitWriter eight;
  // The third 9-bit value carries 0x100 with 3 below it, so it is a marker, not a delta.
  eight.put(10, 9), eight.put(200, 9), eight.put(0x100 | 3, 9);
  // 0xE in 4 bits is −2, and 8 is the 4-bit marker.
  eight.put(3, 4), eight.put(0xE, 4), eight.put(8, 4), eight.put(5, 3);
  // 0x7B in 7 bits is −5. 255 in 9 bits has no 0x100 bit, so it is an ordinary delta.
  eight.put(5, 7), eight.put(0x7B, 7), eight.put(59 + 8, 7), eight.put(255, 9);
  Bytes eight_data;
  append_block(eight_data, eight);
  // 16 bits: 17-bit deltas, a change to 5 bits (full-width marker), 5-bit deltas, a change to 12 bits
  // (1 << 4, then 11 - 1 in four bits), 12-bit deltas, a change back to 17 (border 0xFFFF >> 5 - 8, plus 16).
  BitWriter wide;
  wide.put(1000, 17), wide.put(0xFFFF, 17), wide.put(0x10000 | 4, 17);
  wide.put(7, 5), wide.put(0x1C, 5), wide.put(16, 5), wide.put(10, 4);
  // 0x1C in 5 bits is −4, and 0xF00 in 12 bits is −256.
  wide.put(2000, 12), wide.put(0xF00, 12), wide.put((0xFFFF >> 5) - 8 + 16, 12), wide.put(0x8000, 17);
  Bytes wide_data;
  append_block(wide_data, wide);
  const Case cases[] = {
      {"8-bit", false, eight_data, {10, 200, 3, -2, 5, -5, 255}},
      {"16-bit", true, wide_data, {1000, 0xFFFF, 7, -4, 2000, -256, 0x8000}},
  };
  // Each stream is decoded twice, once per format, with the frame count taken from the deltas
  // list.
  for (const Case& c : cases) {
    for (const bool second_delta : {false, true}) {
      const auto decoded = tools::tracker::decompress_it_sample(c.data, static_cast<std::uint32_t>(c.deltas.size()),
                                                                c.sixteen_bit, second_delta);
      ASSERT_TRUE(decoded.complete) << c.what;
      // The decoder must report that it read exactly the block's bytes.
      EXPECT_EQ(decoded.bytes_read, c.data.size()) << c.what;
      ASSERT_EQ(decoded.frames.size(), c.deltas.size()) << c.what;
      // `first` sums the deltas (IT 2.14). `second` sums those running sums (IT 2.15).
      int first = 0, second = 0;
      for (std::size_t i = 0; i < c.deltas.size(); ++i) {
        first += c.deltas[i];
        second += first;
        const int value = second_delta ? second : first;
        // Frames wrap at their own width. Example, 8-bit IT 2.14: 10 then 10 + 200 = 210, which as
        // int8 is −46.
        const int expected = c.sixteen_bit ? static_cast<std::int16_t>(value) : static_cast<std::int8_t>(value);
        EXPECT_EQ(decoded.frames[i], expected) << c.what << (second_delta ? " IT 2.15" : " IT 2.14") << " frame " << i;
      }
    }
  }
}

// A block holds 32768 bytes of frames; the next block starts its deltas and width afresh.
TEST(ModuleImportIt, EachCompressedBlockStartsAfresh) {
  BitWriter first;
  // After frame 5, a 9-bit marker sets width 1, and each 0 after it is a delta of 0.
  first.put(5, 9), first.put(0x100 | 0, 9);  // 5, then width 1: every 1-bit value 0 is a delta of 0
  // 0x7FFF more frames, making 32768 one-byte frames: a full 8-bit block.
  for (int i = 1; i < 0x8000; ++i) first.put(0, 1);
  BitWriter second;
  second.put(7, 9);
  Bytes data;
  append_block(data, first);
  append_block(data, second);
  // 0x8001 frames: one block full, plus one frame from the next.
  const auto decoded = tools::tracker::decompress_it_sample(data, 0x8001, false, false);
  ASSERT_TRUE(decoded.complete);
  ASSERT_EQ(decoded.frames.size(), 0x8001u);
  EXPECT_EQ(decoded.frames[0x7FFF], 5);
  EXPECT_EQ(decoded.frames[0x8000], 7) << "not 12: the second block's delta starts from 0";
}

// Each stream is asked for 10 frames and must stop, marked incomplete, with only the frames
// decoded before the break.
TEST(ModuleImportIt, BrokenCompressedDataEndsTheSampleWhereItBreaks) {
  BitWriter stream;
  stream.put(10, 9), stream.put(20, 9);
  Bytes whole;
  append_block(whole, stream);
  Bytes claims_more = whole;
  // The length byte claims 200 bytes while only 5 follow.
  claims_more[0] = 200;
  BitWriter too_wide;
  // Frame 10, then a marker asking for 12 bits, more than 8-bit frames allow.
  too_wide.put(10, 9), too_wide.put(0x100 | 11, 9), too_wide.put(0, 12);  // a width of 12 bits for 8-bit frames
  Bytes too_wide_data;
  append_block(too_wide_data, too_wide);
  BitWriter too_wide_255, too_narrow;
  too_wide_255.put(10, 9), too_wide_255.put(0x100 | 0xFE, 9), too_wide_255.put(0xFFFFFFFF, 32);
  too_narrow.put(10, 9), too_narrow.put(0x100 | 0xFF, 9), too_narrow.put(0xFFFFFFFF, 32);
  Bytes too_wide_255_data, too_narrow_data;
  append_block(too_wide_255_data, too_wide_255);
  append_block(too_narrow_data, too_narrow);
  struct Case {
    const char* what;
    Bytes data;
    std::size_t frames;  // decoded before the break
  };
  // A lone length byte makes a header that is only half present. `whole` holds 2 frames of the 10
  // asked for. Each width case decodes the frame before its marker and nothing more.
  const Case cases[] = {
      {"no data", {}, 0},
      {"a length byte alone", {3}, 0},
      {"a block longer than the data", claims_more, 0},
      {"a stream shorter than its frames", whole, 2},
      {"a width beyond the format's", too_wide_data, 1},
      {"a width of 255 bits", too_wide_255_data, 1},
      {"a width of 0 bits", too_narrow_data, 1},
  };
  for (const Case& c : cases) {
    const auto decoded = tools::tracker::decompress_it_sample(c.data, 10, false, false);
    EXPECT_FALSE(decoded.complete) << c.what;
    EXPECT_EQ(decoded.frames.size(), c.frames) << c.what;
  }
}

struct ItCellSpec {
  // Channel counts from 0 here; `pack` writes it plus 1.
  int row, channel;
  // −1 means no note or volume, 0 no instrument or command.
  int note = -1, instrument = 0, volume = -1, command = 0, parameter = 0;
};

// A small IT made in the test: samples only (no instruments), one 16-frame signed 8-bit sample at
// 8363 Hz with volume 48, and the patterns given, played in order; linear slides, stereo.
struct ItFile {
  Bytes bytes;
  static constexpr std::size_t sample_at = 0x200, data_at = 0x300, patterns_at = 0x400;

  // Flags default to stereo (1) and linear slides (8), as the test's comment gives them; a case
  // can pass others.
  explicit ItFile(const std::vector<std::vector<ItCellSpec>>& patterns, std::uint16_t flags = 1 | 8) {
    bytes.assign(patterns_at, 0);
    std::memcpy(bytes.data(), "IMPM", 4);
    std::memcpy(&bytes[4], "test it", 7);
    // One order per pattern, plus the 255 that ends the song.
    const std::size_t orders = patterns.size() + 1;
    put16(0x20, static_cast<std::uint16_t>(orders));
    // 0 instruments, 1 sample.
    put16(0x22, 0);
    put16(0x24, 1);
    put16(0x26, static_cast<std::uint16_t>(patterns.size()));
    put16(0x28, 0x0214);
    put16(0x2A, 0x0214);
    put16(0x2C, flags);
    // Offsets 0x32 and 0x33 are what the real-module test reads as the default speed and tempo: 6
    // and 125.
    bytes[0x30] = 128, bytes[0x31] = 48, bytes[0x32] = 6, bytes[0x33] = 125;
    // Each of the 64 channels gets pan 32 and channel volume 64.
    for (int c = 0; c < 64; ++c) bytes[0x40 + c] = 32, bytes[0x80 + c] = 64;
    for (std::size_t p = 0; p < patterns.size(); ++p) bytes[0xC0 + p] = static_cast<std::uint8_t>(p);
    bytes[0xC0 + patterns.size()] = 255;
    // 32-bit absolute offsets follow the orders: none for instruments, one for the sample, then
    // one per pattern.
    const std::size_t pointers = 0xC0 + orders;
    put32(pointers, sample_at);
    std::memcpy(&bytes[sample_at], "IMPS", 4);
    // Sample offset 0x13 holds the volume 48 that the channel-volume test scales.
    bytes[sample_at + 0x11] = 64, bytes[sample_at + 0x12] = 1, bytes[sample_at + 0x13] = 48;
    // Offset 0x2E is set to 1 here; with it, the frames below are read as signed.
    bytes[sample_at + 0x2E] = 1;
    // 16 frames at 8363 Hz.
    put32(sample_at + 0x30, 16);
    put32(sample_at + 0x3C, 8363);
    put32(sample_at + 0x48, data_at);
    // Frames 0, 4, …, 60.
    for (int i = 0; i < 16; ++i) bytes[data_at + i] = static_cast<std::uint8_t>(i * 4);
    for (std::size_t p = 0; p < patterns.size(); ++p) {
      // Each pattern's pointer is the current end of the file, which is where `pack` appends it.
      put32(pointers + 4 + 4 * p, static_cast<std::uint32_t>(bytes.size()));
      pack(patterns[p]);
    }
  }
  void put16(std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void put32(std::size_t at, std::uint32_t v) {
    put16(at, static_cast<std::uint16_t>(v));
    put16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }
  // Appends one pattern: an 8-byte header (packed length, then 64 rows at +2), then each row's
  // cells and a 0 byte. Every cell writes its channel byte with bit 128 set and a fresh mask, so
  // the reuse bits that real files rely on are never used here.
  void pack(const std::vector<ItCellSpec>& cells) {
    const std::size_t header = bytes.size();
    bytes.resize(header + 8);
    put16(header + 2, 64);
    for (int row = 0; row < 64; ++row) {
      for (const ItCellSpec& c : cells) {
        if (c.row != row) continue;
        // Mask bits: 1 note, 2 instrument, 4 volume, 8 command and parameter.
        const int mask = (c.note >= 0 ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume >= 0 ? 4 : 0) | (c.command ? 8 : 0);
        bytes.push_back(static_cast<std::uint8_t>((c.channel + 1) | 128));
        bytes.push_back(static_cast<std::uint8_t>(mask));
        if (mask & 1) bytes.push_back(static_cast<std::uint8_t>(c.note));
        if (mask & 2) bytes.push_back(static_cast<std::uint8_t>(c.instrument));
        if (mask & 4) bytes.push_back(static_cast<std::uint8_t>(c.volume));
        if (mask & 8)
          bytes.push_back(static_cast<std::uint8_t>(c.command)),
              bytes.push_back(static_cast<std::uint8_t>(c.parameter));
      }
      bytes.push_back(0);
    }
    // The stored length leaves out the 8-byte header.
    put16(header, static_cast<std::uint16_t>(bytes.size() - header - 8));
  }
};

constexpr int it_letter(char c) { return c - 'A' + 1; }

// Converts a real IT with compressed samples. It checks the header flags, that each compressed
// sample decodes within its own bytes, and every cell's note and volume against the file.
TEST(ModuleImportIt, ARealModuleWithCompressedSamplesLoadsWithTheCellsItHolds) {
  const Bytes file = test_data("gd-matth.it");
  ASSERT_FALSE(file.empty());
  const auto u16 = [&](std::size_t at) { return file[at] | file[at + 1] << 8; };
  // Little-endian 32-bit read, built from two 16-bit reads.
  const auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
  const tools::tracker::ModuleImport imported = tools::tracker::import_module(file);
  ASSERT_TRUE(imported.module) << imported.refusal;
  EXPECT_EQ(imported.module->format, "IT");
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  const int orders = u16(0x20), instruments = u16(0x22), samples = u16(0x24), patterns = u16(0x26);
  // Flag bit 8 of the file is compared with the XM's linear-periods flag.
  EXPECT_EQ(module->flags & music::flag_linear_periods, u16(0x2C) & 8 ? 1 : 0);
  EXPECT_EQ(module->default_speed, file[0x32]);
  EXPECT_EQ(module->default_bpm, file[0x33]);

  // Every compressed sample decodes whole, within the bytes before the next one's data.
  const tools::tracker::ReportLine* compressed = imported.module->report.find("8-bit samples, compressed (IT 2.14)");
  ASSERT_NE(compressed, nullptr);
  EXPECT_EQ(imported.module->report.find("sample data cut short or broken"), nullptr);
  std::vector<std::uint32_t> data_at;
  // Sample header pointers follow the orders and instrument pointers; offset 0x48 of each header
  // is its data offset.
  for (int s = 0; s < samples; ++s) data_at.push_back(u32(u32(0xC0 + orders + 4 * instruments + 4 * s) + 0x48));
  for (int s = 0; s < samples; ++s) {
    const std::size_t header = u32(0xC0 + orders + 4 * instruments + 4 * s);
    // Flag bit 8 marks a compressed sample.
    if (!(file[header + 0x12] & 8)) continue;
    const std::uint32_t length = u32(header + 0x30);
    // Decodes from the sample's data to the end of the file, so the decoder's own bytes_read says
    // where the sample ends.
    const auto decoded = tools::tracker::decompress_it_sample({file.data() + data_at[s], file.size() - data_at[s]},
                                                              length, false, false);
    EXPECT_TRUE(decoded.complete) << "sample " << s + 1;
    std::uint32_t next = static_cast<std::uint32_t>(file.size());
    // The nearest data offset above this one bounds it; the last sample is bounded by the file's
    // end.
    for (std::uint32_t other : data_at) {
      if (other > data_at[s]) next = std::min(next, other);
    }
    EXPECT_LE(data_at[s] + decoded.bytes_read, next) << "sample " << s + 1;
  }

  // Notes, instruments and volumes of every cell, parsed here from the packed patterns.
  int notes = 0;
  for (int p = 0; p < patterns; ++p) {
    // Pattern pointers follow the sample pointers.
    const std::size_t start = u32(0xC0 + orders + 4 * instruments + 4 * samples + 4 * p);
    // A pointer of 0 is skipped.
    if (start == 0) continue;
    const int rows = u16(start + 2);
    std::size_t at = start + 8;
    // IT's packing remembers, per channel, the last mask and the last note and volume; cells may
    // reuse them.
    std::array<int, 64> mask{}, last_note{}, last_volume{};
    for (int row = 0; row < rows;) {
      const int channel_byte = file[at++];
      if (channel_byte == 0) {
        ++row;
        continue;
      }
      // The low 6 bits of the channel byte, minus 1, give the channel; bit 128 says a new mask
      // byte follows.
      const int channel = (channel_byte - 1) & 63;
      if (channel_byte & 128) mask[channel] = file[at++];
      int note = -1, volume = -1;
      // Instrument (2) and command (8) are skipped over. Mask bits 16 and 64 reuse the channel's
      // last note and volume.
      if (mask[channel] & 1) note = last_note[channel] = file[at++];
      if (mask[channel] & 2) ++at;
      if (mask[channel] & 4) volume = last_volume[channel] = file[at++];
      if (mask[channel] & 8) at += 2;
      if (mask[channel] & 16) note = last_note[channel];
      if (mask[channel] & 64) volume = last_volume[channel];
      const music::PatternCell& cell = cell_at(*module, p, row, channel);
      if (note >= 0 && note < 120) {
        // IT notes start at C-0 = 0, so XM note = IT note − 11. Example: 60 gives 49, as in the
        // cell table below.
        EXPECT_EQ(cell.note, note - 11) << "pattern " << p << " row " << row << " channel " << channel;
        ++notes;
      }
      if (note == 255) {
        EXPECT_EQ(cell.note, music::note_key_off);
      }
      // Only the 0–64 range is checked here; the other volume column ranges are covered by the
      // table below.
      if (volume >= 0 && volume <= 64) {
        EXPECT_EQ(cell.volume, 0x10 + volume);
      }
    }
  }
  EXPECT_GT(notes, 100);
}

// Impulse Tracker's effects, volume column and notes in the XM's, or reported with their place.
TEST(ModuleImportIt, CellsAreCarriedOrReportedWithTheirPlace) {
  struct Case {
    ItCellSpec cell;  // at pattern 0, row 9, channel 3
    int xm_note, xm_volume, xm_effect, xm_parameter;
    const char* finding;  // what the report says of it, or nullptr for nothing
  };
  const int H = it_letter('H'), C = it_letter('C'), V = it_letter('V'), X = it_letter('X'), P = it_letter('P'),
            W = it_letter('W'), S = it_letter('S'), Z = it_letter('Z'), D = it_letter('D'), Y = it_letter('Y');
  // Note 60 becomes 49. Note 5 would be 5 − 11, below the XM's range, so it is dropped and
  // reported. A plain volume of 30 becomes 0x10 + 30 = 0x2E. C20 (row 32) becomes D32, since the
  // XM writes the row as decimal digits; C50 (row 80) exceeds 63 and is reported. V80 halves 128
  // to 0x40.
  const Case cases[] = {
      {{9, 2, 60, 1}, 49, 0, 0, 0, nullptr},
      {{9, 2, 255}, music::note_key_off, 0, 0, 0, nullptr},
      {{9, 2, 254}, 0, 0, 0xC, 0, nullptr},
      {{9, 2, 130}, music::note_key_off, 0, 0, 0, "note fade"},
      {{9, 2, 5, 1}, 0, 0, 0, 0, "note outside the XM's eight octaves"},
      {{9, 2, -1, 0, 30}, 0, 0x2E, 0, 0, nullptr},
      {{9, 2, -1, 0, 70}, 0, 0x95, 0, 0, nullptr},
      {{9, 2, -1, 0, 80}, 0, 0x85, 0, 0, nullptr},
      {{9, 2, -1, 0, 90}, 0, 0x75, 0, 0, nullptr},
      {{9, 2, -1, 0, 100}, 0, 0x65, 0, 0, nullptr},
      {{9, 2, -1, 0, 110}, 0, 0, 0x2, 20, nullptr},
      {{9, 2, -1, 0, 110, D, 0x04}, 0, 0, 0xA, 0x04, "volume column pitch slide beside an effect"},
      {{9, 2, -1, 0, 150}, 0, 0xC5, 0, 0, nullptr},
      {{9, 2, -1, 0, 198}, 0, 0xF2, 0, 0, nullptr},
      {{9, 2, -1, 0, 205}, 0, 0xB2, 0, 0, nullptr},
      {{9, 2, -1, 0, -1, H, 0x48}, 0, 0, 0x4, 0x44, nullptr},
      {{9, 2, -1, 0, -1, C, 0x20}, 0, 0, 0xD, 0x32, nullptr},
      {{9, 2, -1, 0, -1, C, 0x50}, 0, 0, 0xD, 0x00, "effect Cxx (break to a row beyond 63)"},
      {{9, 2, -1, 0, -1, V, 0x80}, 0, 0, 0x10, 0x40, nullptr},
      {{9, 2, -1, 0, -1, X, 0xC0}, 0, 0, 0x8, 0xC0, nullptr},
      {{9, 2, -1, 0, -1, P, 0x04}, 0, 0, 0x19, 0x40, nullptr},
      {{9, 2, -1, 0, -1, W, 0x30}, 0, 0, 0x11, 0x20, nullptr},
      {{9, 2, -1, 0, -1, S, 0x71}, 0, 0, 0, 0, "effect S7x (new-note action or envelope switch)"},
      {{9, 2, -1, 0, -1, Y, 0x44}, 0, 0, 0, 0, "effect Yxy (panbrello)"},
      {{9, 2, -1, 0, -1, Z, 0x10}, 0, 0, 0, 0, "effect Zxx (MIDI macro, such as a filter)"},
  };
  // Each case is the only cell of a one-pattern file, at row 9, channel index 2, which the report
  // names as channel 3.
  for (const Case& c : cases) {
    ItFile it({{c.cell}});
    const auto imported = tools::tracker::import_module(it.bytes);
    ASSERT_TRUE(imported.module) << imported.refusal;
    const music::OwnedModule module = loaded_xm(imported.module->xm);
    ASSERT_TRUE(module);
    const music::PatternCell& cell = cell_at(*module, 0, 9, 2);
    const std::string what = "note " + std::to_string(c.cell.note) + " volume " + std::to_string(c.cell.volume) +
                             " effect " + std::to_string(c.cell.command) + "/" + std::to_string(c.cell.parameter);
    EXPECT_EQ(cell.note, c.xm_note) << what;
    EXPECT_EQ(cell.volume, c.xm_volume) << what;
    EXPECT_EQ(cell.effect_type, c.xm_effect) << what;
    EXPECT_EQ(cell.effect_parameter, c.xm_parameter) << what;
    if (!c.finding) continue;
    const tools::tracker::ReportLine* line = imported.module->report.find(c.finding);
    ASSERT_NE(line, nullptr) << c.finding;
    EXPECT_EQ(line->first, "pattern 0, row 9, channel 3") << c.finding;
  }
}

// Each effect keeps its own memory in Impulse Tracker; a channel volume scales the notes after it.
TEST(ModuleImportIt, MemoriesAreKeptPerEffectAndChannelVolumeScalesNotes) {
  const int D = it_letter('D'), E = it_letter('E'), M = it_letter('M');
  // Row by row: D05, E03, D00, E00, then M20 (channel volume 32), then a note with instrument 1,
  // then a note with volume 40.
  ItFile it({{{0, 0, -1, 0, -1, D, 0x05},
              {1, 0, -1, 0, -1, E, 0x03},
              {2, 0, -1, 0, -1, D, 0x00},
              {3, 0, -1, 0, -1, E, 0x00},
              {4, 0, -1, 0, -1, M, 0x20},
              {5, 0, 60, 1},
              {6, 0, 60, 1, 40}}});
  const auto imported = tools::tracker::import_module(it.bytes);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  const auto effect = [&](int row) {
    const music::PatternCell& cell = cell_at(*module, 0, row, 0);
    return std::make_pair(int{cell.effect_type}, int{cell.effect_parameter});
  };
  EXPECT_EQ(effect(2), std::make_pair(0xA, 0x05)) << "D00 recalls D's own 05, not E's 03";
  // E00 recalls E's own 03.
  EXPECT_EQ(effect(3), std::make_pair(0x2, 0x03));
  // The channel volume effect itself is dropped, and reported below.
  EXPECT_EQ(effect(4), std::make_pair(0, 0));
  // The sample's volume of 48, scaled by channel volume 32 of 64, is written into the note's
  // volume column: 48 × 32 / 64 = 24.
  EXPECT_EQ(cell_at(*module, 0, 5, 0).volume, 0x10 + 24) << "the sample's 48 at channel volume 32";
  // 40 × 32 / 64 = 20.
  EXPECT_EQ(cell_at(*module, 0, 6, 0).volume, 0x10 + 20) << "the volume column's 40 at channel volume 32";
  EXPECT_NE(imported.module->report.find("effect Mxx (channel volume)"), nullptr);
}

// Speed 255 at tempo 125: 31 ticks at tempo 45 with each row played three times (EE2) last as long; a
// tempo slide plays at the tempo it passes halfway, and the next row at the one it ends at.
TEST(ModuleImportIt, SlowSpeedsAndTempoSlidesKeepTheSongsTiming) {
  const int A = it_letter('A'), T = it_letter('T');
  // All in channel index 3: speed 255 at row 2, speed 6 at row 5, and T14 (a tempo slide of 4 up)
  // at row 8.
  ItFile it({{{2, 3, -1, 0, -1, A, 0xFF}, {5, 3, -1, 0, -1, A, 0x06}, {8, 3, -1, 0, -1, T, 0x14}}});
  const auto imported = tools::tracker::import_module(it.bytes);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  // Gathers the row's effects from every channel and sorts them, so the checks do not depend on
  // which channel the converter used.
  const auto effects_of = [&](int row) {
    std::vector<std::pair<int, int>> effects;
    for (int c = 0; c < module->channel_count; ++c) {
      const music::PatternCell& cell = cell_at(*module, 0, row, c);
      if (cell.effect_type || cell.effect_parameter) effects.emplace_back(cell.effect_type, cell.effect_parameter);
    }
    std::sort(effects.begin(), effects.end());
    return effects;
  };
  using Effects = std::vector<std::pair<int, int>>;
  // 255 ticks at 125 last as long as 3 × 31 ticks at 125 × 3 × 31 / 255 = 45 in integer division,
  // so the row is played three times (EE2) at speed 31, tempo 45.
  EXPECT_EQ(effects_of(2), (Effects{{0xE, 0xE2}, {0xF, 31}, {0xF, 125 * 3 * 31 / 255}}));
  // The next row still runs at the slow speed, so it also repeats three times.
  EXPECT_EQ(effects_of(3), (Effects{{0xE, 0xE2}}));
  // Speed 6 brings back the song's tempo of 125.
  EXPECT_EQ(effects_of(5), (Effects{{0xF, 6}, {0xF, 125}}));
  EXPECT_EQ(effects_of(6), Effects{});
  // At speed 6 the slide runs for 5 ticks, ending at 125 + 4 × 5 = 145; the row plays at the
  // midpoint, 135.
  EXPECT_EQ(effects_of(8), (Effects{{0xF, 125 + 4 * 5 / 2}}));
  // The next row takes the tempo the slide ended at.
  EXPECT_EQ(effects_of(9), (Effects{{0xF, 125 + 4 * 5}}));
  EXPECT_NE(imported.module->report.find("tempo slide"), nullptr);
}

TEST(ModuleImportIt, BrokenFilesAreRefusedWithAReasonOrReadSafely) {
  // Builds a one-pattern IT with notes 60 and 62, then applies one change to its bytes.
  const auto it_with = [](auto change) {
    ItFile it({{{0, 0, 60, 1, 30}, {1, 5, 62, 1}}});
    change(it.bytes);
    return it.bytes;
  };
  // With two orders at 0xC0–0xC1, the sample pointer is at 0xC2–0xC5 and the pattern pointer at
  // 0xC6–0xC9, so 0x7F in their top byte points far past the file. Sample offset 0x4B is the top
  // byte of the data offset. Setting bit 8 at sample offset 0x12 makes the plain frames be decoded
  // as compressed. Bit 4 at 0x2C switches instrument mode on.
  const HostileCase cases[] = {
      {"the song ends before its first order", it_with([](Bytes& b) { b[0xC0] = 255; }), "the song has no orders",
       nullptr},
      {"no orders at all", it_with([](Bytes& b) { b[0x20] = b[0x21] = 0; }), "the song has no orders", nullptr},
      {"cut before the orders", it_with([](Bytes& b) { b.resize(0x90); }), "the song has no orders", nullptr},
      {"a sample pointer past the end", it_with([](Bytes& b) { b[0xC2 + 3] = 0x7F; }), nullptr, nullptr},
      {"sample data past the end", it_with([](Bytes& b) { b[ItFile::sample_at + 0x4B] = 0x10; }), nullptr,
       "sample data cut short or broken"},
      {"a compressed sample of junk", it_with([](Bytes& b) { b[ItFile::sample_at + 0x12] |= 8; }), nullptr,
       "sample data cut short or broken"},
      {"a pattern pointer past the end", it_with([](Bytes& b) { b[0xC6 + 3] = 0x7F; }), nullptr, nullptr},
      {"a pattern of 0 rows", it_with([](Bytes& b) { b[ItFile::patterns_at + 2] = 0; }), nullptr, nullptr},
      {"a pattern of 600 rows", it_with([](Bytes& b) { b[ItFile::patterns_at + 3] = 2; }), nullptr, nullptr},
      {"an order naming a pattern the file lacks", it_with([](Bytes& b) { b[0xC0] = 99; }), nullptr, nullptr},
      {"500 instruments in instrument mode", it_with([](Bytes& b) { b[0x22] = 0xF4, b[0x23] = 1, b[0x2C] |= 4; }),
       nullptr, "more than 128 instruments"},
      {"cut inside the pattern", it_with([](Bytes& b) { b.resize(ItFile::patterns_at + 12); }), nullptr, nullptr},
  };
  for (const HostileCase& c : cases) expect_hostile_outcome(c);
}

// Every prefix of a real module is read without a fault: the sanitizer run watches the reads.
TEST(ModuleImportIt, EveryCutOfARealModuleIsReadSafely) {
  const Bytes file = test_data("gd-matth.it");
  ASSERT_FALSE(file.empty());
  // Every size up to 600, then steps of 97.
  for (std::size_t size = 0; size < file.size(); size += size < 600 ? 1 : 97) {
    const auto read = tools::tracker::read_it({file.data(), size});
    // Every prefix must either read as a song or give a reason.
    EXPECT_TRUE(read.song || !read.refusal.empty()) << size;
    if (read.song) {
      EXPECT_TRUE(tools::tracker::import_module({file.data(), size}).module) << size;
    }
  }
}

// --- The command and the kit -------------------------------------------------------------------------

// The kit's music.file and `import music` make the same XM of a MOD, and the kit builds with it.
TEST(ModuleImportCommand, TheKitAndTheCommandTakeAModAsTheSameXm) {
  // Runs `import music` on a real MOD and a kit build that names the same file, then compares both
  // outputs byte for byte with each other and with the in-process import.
  const Bytes file = test_data("high-score.mod");
  ASSERT_FALSE(file.empty());
  // A temporary folder receives the MOD and a kit file whose [music] section names it.
  test_support::WorkingFolder folder;
  folder.write("tune.mod", std::string(file.begin(), file.end()));
  folder.write("kit.toml", "[music]\nfile = \"tune.mod\"\n");
  ASSERT_EQ(test_support::run_tool(tools::import_command, {"music", "tune.mod", "tune.xm"}), tools::exit_ok);
  ASSERT_EQ(test_support::run_tool(tools::kit::kit_command, {"build", "kit.toml", "intro"}), tools::exit_ok);
  const auto imported = tools::read_file_bytes((folder.path() / "tune.xm").string());
  // The kit build puts its music under `base::music_file_name` inside its output folder.
  const auto built = tools::read_file_bytes((folder.path() / "intro" / base::music_file_name).string());
  ASSERT_TRUE(imported && built);
  EXPECT_EQ(*imported, *built);
  // The command's file must match what `import_module` produces directly.
  EXPECT_EQ(*imported, tools::tracker::import_module(file).module->xm);
  EXPECT_TRUE(loaded_xm(*built));
}

}  // namespace
