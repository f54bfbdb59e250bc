// zarn-tool import music: MOD, S3M and IT modules converted to the XM the intro plays, checked with the
// intro's own loader against what the original file holds, and what the conversion could not carry
// reported with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/asset_files.h"
#include "base/load_result.h"
#include "music/xm_loader.h"
#include "tools/files/file_bytes.h"
#include "tools/module/mod_reader.h"
#include "tools/module/module_to_xm.h"
#include "tools/kit/kit_command.h"
#include "tools/kit/import_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes test_data(const std::string& name) {
  const auto bytes = tools::read_file_bytes(std::string(ZARN_TEST_DATA) + "/tracker-modules/" + name);
  if (!bytes) ADD_FAILURE() << "missing test data: tracker-modules/" << name;
  return bytes.value_or(Bytes{});
}

music::OwnedModule loaded_xm(const Bytes& xm) {
  base::LoadResult result;
  music::OwnedModule module = music::load_module(xm, result);
  EXPECT_TRUE(module) << result.reason;
  return module;
}

const music::PatternCell& cell_at(const music::Module& module, int pattern, int row, int channel) {
  return music::row_cells(module.patterns[pattern], row, module.channel_count)[channel];
}

// --- MOD --------------------------------------------------------------------------------------------

// The Amiga's three octaves of periods, C-1 to B-3, as ProTracker writes them: the XM's C-3 to B-5.
constexpr std::array<int, 36> protracker_periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                                    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                                    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
constexpr int xm_note_of_protracker_c1 = 37;

int expected_note(int period) {
  if (period == 0) return 0;
  const auto at = std::find(protracker_periods.begin(), protracker_periods.end(), period);
  return at == protracker_periods.end() ? -1 : xm_note_of_protracker_c1 + static_cast<int>(at - protracker_periods.begin());
}

// A small MOD made in the test: one 32-byte square-wave sample with a loop, `patterns` empty patterns
// played in order, `channels` channels behind `tag`.
struct ModFile {
  Bytes bytes;
  int channels = 4;
  static constexpr std::size_t patterns_at = 1084;

  ModFile(const char* tag, int channel_count, int patterns) : channels(channel_count) {
    bytes.assign(patterns_at + std::size_t(patterns) * 64 * channels * 4, 0);
    std::memcpy(bytes.data(), "test song", 9);
    std::memcpy(bytes.data() + 20, "square", 6);
    bytes[20 + 23] = 16;  // 16 words
    bytes[20 + 25] = 48;  // volume
    bytes[20 + 29] = 16;  // loop of 16 words from 0
    bytes[950] = static_cast<std::uint8_t>(patterns);
    for (int p = 0; p < patterns; ++p) bytes[952 + p] = static_cast<std::uint8_t>(p);
    std::memcpy(bytes.data() + 1080, tag, 4);
    for (int i = 0; i < 32; ++i) bytes.push_back(i < 16 ? 64 : 0xC0);
  }
  void cell(int pattern, int row, int channel, int period, int sample, int effect, int parameter) {
    const std::size_t at = patterns_at + ((std::size_t(pattern) * 64 + row) * channels + channel) * 4;
    bytes[at] = static_cast<std::uint8_t>((sample & 0xF0) | (period >> 8));
    bytes[at + 1] = static_cast<std::uint8_t>(period);
    bytes[at + 2] = static_cast<std::uint8_t>((sample & 15) << 4 | effect);
    bytes[at + 3] = static_cast<std::uint8_t>(parameter);
  }
};

TEST(ModuleImportMod, ARealModuleLoadsWithTheNotesEffectsAndSamplesItHolds) {
  const Bytes file = test_data("high-score.mod");
  ASSERT_FALSE(file.empty());
  const tools::tracker::ModuleImport imported = tools::tracker::import_module(file);
  ASSERT_TRUE(imported.module) << imported.refusal;
  EXPECT_EQ(imported.module->format, "MOD (M.K., 4 channels)");
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  ASSERT_EQ(module->channel_count, 4);
  ASSERT_EQ(module->song_length, file[950]);
  EXPECT_EQ(module->flags & music::flag_linear_periods, 0) << "a MOD slides on Amiga periods";
  int patterns = 0;
  for (int i = 0; i < 128; ++i) patterns = std::max(patterns, file[952 + i] + 1);
  for (int i = 0; i < module->song_length; ++i) EXPECT_EQ(module->order_table[i], file[952 + i]);

  // Every sample's frames, through whichever copy of its instrument a channel plays.
  std::vector<std::size_t> sample_at(32), sample_length(32);
  std::size_t data = 1084 + std::size_t(patterns) * 1024;
  for (int s = 1; s <= 31; ++s) {
    sample_at[s] = data;
    sample_length[s] = 2u * (file[20 + (s - 1) * 30 + 22] << 8 | file[20 + (s - 1) * 30 + 23]);
    data += sample_length[s];
  }
  int notes = 0, effects = 0;
  std::vector<int> sample_of_instrument(module->instrument_count + 1, 0);
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        const std::uint8_t* raw = &file[1084 + ((p * 64 + row) * 4 + channel) * 4];
        const music::PatternCell& cell = cell_at(*module, p, row, channel);
        const int note = expected_note((raw[0] & 15) << 8 | raw[1]);
        ASSERT_NE(note, -1) << "a period off ProTracker's table at pattern " << p << " row " << row;
        EXPECT_EQ(cell.note, note) << "pattern " << p << " row " << row << " channel " << channel;
        notes += note != 0;
        const int sample = (raw[0] & 0xF0) | raw[2] >> 4;
        if (sample != 0) {
          ASSERT_NE(cell.instrument, 0);
          sample_of_instrument[cell.instrument] = sample;
        }
        const int effect = raw[2] & 15;
        if (effect == 0xC || effect == 0xF || effect == 0xD) {  // carried as they are
          EXPECT_EQ(cell.effect_type, effect);
          EXPECT_EQ(cell.effect_parameter, raw[3]);
          ++effects;
        }
      }
    }
  }
  EXPECT_GT(notes, 100);
  EXPECT_GT(effects, 0);
  for (int i = 1; i <= module->instrument_count; ++i) {
    const int s = sample_of_instrument[i];
    if (s == 0 || sample_length[s] == 0) continue;
    const music::Instrument& instrument = module->instruments[i - 1];
    ASSERT_EQ(instrument.sample_count, 1);
    const music::Sample& sample = *instrument.samples[0];
    ASSERT_EQ(sample.length, sample_length[s]) << "instrument " << i;
    for (std::size_t f = 0; f < sample.length; ++f) {
      ASSERT_EQ(sample.data[f], static_cast<std::int8_t>(file[sample_at[s] + f]) * 256) << "instrument " << i;
    }
    EXPECT_EQ(sample.volume, std::min<int>(file[20 + (s - 1) * 30 + 25], 64));
  }
}

TEST(ModuleImportMod, EachChannelTagGivesItsChannelsAndCellLayout) {
  struct Case {
    const char* tag;
    int channels;
  };
  const Case cases[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"6CHN", 6}, {"8CHN", 8},
                        {"12CH", 12}, {"32CH", 32}, {"48CH", 48}, {"TDZ3", 3}, {"CD81", 8}};
  for (const Case& c : cases) {
    ModFile mod(c.tag, c.channels, 1);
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
  ModFile mod("FLT8", 4, 4);  // four 4-channel blocks: two 8-channel patterns
  mod.bytes[950] = 2;
  mod.bytes[952] = 2;
  mod.bytes[953] = 0;
  mod.cell(2, 0, 0, 428, 1, 0, 0);  // pattern 1, channel 1
  mod.cell(3, 5, 3, 214, 1, 0, 0);  // pattern 1, channel 8
  const auto imported = tools::tracker::import_module(mod.bytes);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  EXPECT_EQ(module->channel_count, 8);
  EXPECT_EQ(module->order_table[0], 1);
  EXPECT_EQ(module->order_table[1], 0);
  EXPECT_EQ(cell_at(*module, 1, 0, 0).note, 49);
  EXPECT_EQ(cell_at(*module, 1, 5, 7).note, 61);
}

// Soundtracker's 15-sample files carry no tag; the header tells them.
TEST(ModuleImportMod, A15SampleSoundtrackerFileIsRead) {
  Bytes st(600 + 1024, 0);
  std::memcpy(st.data(), "old song", 8);
  std::memcpy(st.data() + 20, "bass", 4);
  st[20 + 23] = 8;
  st[20 + 25] = 64;
  st[20 + 29] = 1;
  st[470] = 1;
  st[600 + 4 * 3] = 0x01;  // row 0, channel 4: period 0x1AC (428), sample 1
  st[600 + 4 * 3 + 1] = 0xAC;
  st[600 + 4 * 3 + 2] = 0x10;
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
  struct Case {
    int effect, parameter;
    int xm_effect, xm_parameter;
    const char* finding;  // what the report says of it, or nullptr for nothing
  };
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
    const std::vector<std::string> table = imported.module->report.table();
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const std::string& row) {
      return row.find(c.finding) != std::string::npos && row.find("pattern 1, row 17, channel 3") != std::string::npos;
    })) << c.finding;
  }
}

// The Amiga's left-right-right-left: a sample played on a left and a right channel sounds on both sides.
TEST(ModuleImportMod, ChannelsKeepTheirSidesThroughInstrumentCopies) {
  ModFile mod("M.K.", 4, 1);
  mod.cell(0, 0, 0, 428, 1, 0, 0);
  mod.cell(0, 0, 1, 428, 1, 0, 0);
  mod.cell(0, 1, 3, 428, 1, 0, 0);
  const auto imported = tools::tracker::import_module(mod.bytes);
  ASSERT_TRUE(imported.module) << imported.refusal;
  const music::OwnedModule module = loaded_xm(imported.module->xm);
  ASSERT_TRUE(module);
  const auto panning_of = [&](int row, int channel) {
    return module->instruments[cell_at(*module, 0, row, channel).instrument - 1].samples[0]->panning;
  };
  EXPECT_LT(panning_of(0, 0), 128);
  EXPECT_GT(panning_of(0, 1), 128);
  EXPECT_EQ(panning_of(1, 3), panning_of(0, 0));
  EXPECT_EQ(cell_at(*module, 0, 0, 0).instrument, 1) << "the first use keeps the sample's number";
}

// Broken and hostile files: each is refused with its reason, or read safely with what it holds.
TEST(ModuleImportMod, BrokenFilesAreRefusedWithAReasonOrReadSafely) {
  const auto mod_with = [](auto change) {
    ModFile mod("M.K.", 4, 1);
    change(mod.bytes);
    return mod.bytes;
  };
  const auto cut = [](Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const Bytes plain = mod_with([](Bytes&) {});
  struct Case {
    const char* what;
    Bytes bytes;
    const char* refusal;  // the start of the reason, or nullptr when it loads
    const char* finding;  // what the report must say when it loads
  };
  const Case cases[] = {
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
      {"sample number 31 of nothing", mod_with([](Bytes& b) { b[1084] = 0x10; b[1086] = 0xF0; }), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto imported = tools::tracker::import_module(c.bytes);
    if (c.refusal) {
      EXPECT_FALSE(imported.module) << c.what;
      EXPECT_EQ(imported.refusal.rfind(c.refusal, 0), 0u) << c.what << ": " << imported.refusal;
      EXPECT_EQ(imported.refusal.find('\n'), std::string::npos) << c.what;
      continue;
    }
    ASSERT_TRUE(imported.module) << c.what << ": " << imported.refusal;
    EXPECT_TRUE(loaded_xm(imported.module->xm)) << c.what;
    if (c.finding) {
      EXPECT_NE(imported.module->report.find(c.finding), nullptr) << c.what;
    }
  }
}

// Every prefix of a real module is read without a fault: the sanitizer run watches the reads.
TEST(ModuleImportMod, EveryCutOfARealModuleIsReadSafely) {
  const Bytes file = test_data("high-score.mod");
  ASSERT_FALSE(file.empty());
  for (std::size_t size = 0; size < file.size(); size += size < 1200 ? 1 : 997) {
    const auto read = tools::tracker::read_mod({file.data(), size});
    if (read.song) {
      const auto imported = tools::tracker::import_module({file.data(), size});
      EXPECT_TRUE(imported.module) << size << ": " << imported.refusal;
    } else {
      EXPECT_FALSE(read.refusal.empty()) << size;
    }
  }
}

// --- The command and the kit -------------------------------------------------------------------------

// The kit's music.file and `import music` make the same XM of a MOD, and the kit builds with it.
TEST(ModuleImportCommand, TheKitAndTheCommandTakeAModAsTheSameXm) {
  const Bytes file = test_data("high-score.mod");
  ASSERT_FALSE(file.empty());
  test_support::WorkingFolder folder;
  folder.write("tune.mod", std::string(file.begin(), file.end()));
  folder.write("kit.toml", "[music]\nfile = \"tune.mod\"\n");
  ASSERT_EQ(test_support::run_tool(tools::import_command, {"music", "tune.mod", "tune.xm"}), tools::exit_ok);
  ASSERT_EQ(test_support::run_tool(tools::kit::kit_command, {"build", "kit.toml", "intro"}), tools::exit_ok);
  const auto imported = tools::read_file_bytes((folder.path() / "tune.xm").string());
  const auto built = tools::read_file_bytes((folder.path() / "intro" / base::music_file_name).string());
  ASSERT_TRUE(imported && built);
  EXPECT_EQ(*imported, *built);
  EXPECT_EQ(*imported, tools::tracker::import_module(file).module->xm);
  EXPECT_TRUE(loaded_xm(*built));
}

}  // namespace
