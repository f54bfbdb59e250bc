// A group's own font: a sound one passes the check and is drawn; a font broken in any one table is refused
// with what is wrong, before the renderer reads it; the kit names the glyphs a font lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/font_characters.h"
#include "support/temp_dir.h"
#include "support/tiny_font.h"
#include "support/tool_run.h"
#include "tools/assets/font_check.h"
#include "tools/assets/glyph_raster.h"
#include "tools/files/file_bytes.h"
#include "tools/kit/kit_command.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v big-endian, high byte first, which is the byte order of TrueType
// tables. The caller must keep at + 1 inside bytes.
void set16(Bytes& bytes, std::size_t at, unsigned v) {
  bytes[at] = static_cast<std::uint8_t>(v >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(v);
}

// Every character the scroll font's sheet holds, in capitals, in rising order.
std::string sheet_characters() {
  // Builds the characters from the sheet's rows. Spaces only pad the rows and are skipped.
  // Lower-case letters are folded to capitals, so the font made from the result is asked for the
  // glyphs the kit letters with.
  std::string characters;
  for (const char* row : base::large_font_rows) {
    for (const char* c = row; *c; ++c) {
      if (*c != ' ') characters += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
  }
  // Sorting gives the rising order. A test that erases one character, such as Q, then works on a
  // known string.
  std::sort(characters.begin(), characters.end());
  return characters;
}

TEST(FontCheck, ASoundFontPassesAndIsDrawn) {
  // A font holding glyphs for A and B only, so C is a character it is known to lack.
  const test_support::TinyFont font = test_support::tiny_font("AB");
  EXPECT_EQ(tools::assets::font_fault(font.bytes), "");
  const tools::assets::GlyphRaster raster(std::make_shared<const Bytes>(font.bytes), 40);
  ASSERT_TRUE(raster.ok());
  EXPECT_EQ(raster.missing_glyph("AB"), std::nullopt);
  // missing_glyph returns the first character the font has no glyph for. In "AC", A is present, so
  // the answer is C.
  EXPECT_EQ(raster.missing_glyph("AC"), U'C');
  const tools::assets::Coverage drawn = raster.render("AB", 100, 50, 0, 40);
  // Requires more than 500 fully covered pixels. This proves the outlines were filled, not merely
  // accepted.
  EXPECT_GT(std::count(drawn.values.begin(), drawn.values.end(), 255), 500);
}

TEST(FontCheck, AFontBrokenInOneTableIsRefusedSayingWhat) {
  const test_support::TinyFont sound = test_support::tiny_font("AB");
  // map points 12 bytes into the cmap table, at the subtable whose fields the cases below reach.
  // glyph is where the glyf table starts.
  const std::size_t map = sound.cmap + 12, glyph = sound.glyf;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> break_it;
    const char* said;
  };
  const Case cases[] = {
      {"cut short", [](Bytes& b) { b.resize(40); }, "beyond its end"},
      {"PostScript outlines", [](Bytes& b) { b[0] = 'O', b[1] = 'T', b[2] = 'T', b[3] = 'O'; }, "PostScript outlines"},
      {"a collection", [](Bytes& b) { b[0] = 't', b[1] = 't', b[2] = 'c', b[3] = 'f'; }, "font collection"},
      {"no units per em", [&](Bytes& b) { set16(b, sound.head + 18, 0); }, "0 units per em"},
      {"glyph offsets beyond the glyphs", [&](Bytes& b) { set16(b, sound.loca + 6, 0x7FFF); }, "beyond its 'glyf' table"},
      {"search fields that do not match", [&](Bytes& b) { set16(b, map + 8, 64); }, "search fields"},
      {"a segment's glyph list beyond the font", [&](Bytes& b) { set16(b, map + 14 + 3 * 2 + 2 + 3 * 4, 0x7FFE); },
       "pointing beyond"},
      {"contours out of order", [&](Bytes& b) { set16(b, glyph, 2); }, "contours out of order"},
      {"a composite glyph that is part of itself",
       [&](Bytes& b) {
         set16(b, glyph, 0xFFFF);       // composite
         set16(b, glyph + 10, 0x0002);  // placed by offsets, one part
         set16(b, glyph + 12, 1);       // the part: glyph 1 itself
       },
       "part of itself"},
      {"no glyph metrics", [&](Bytes& b) { set16(b, sound.hhea + 34, 0); }, "number of glyph metrics"},
  };
  // Each case breaks a fresh copy of the sound font, so every refusal is caused by the one table
  // that case damaged.
  for (const Case& c : cases) {
    Bytes broken = sound.bytes;
    c.break_it(broken);
    const std::string fault = tools::assets::font_fault(broken);
    // Matches a fragment of the message rather than the whole text. Only the naming of what is
    // wrong is pinned.
    EXPECT_NE(fault.find(c.said), std::string::npos) << c.what << ": " << fault;
  }
}

// Runs the kit command with args as its command line and returns the exit code.
int kit(std::vector<std::string> args) { return test_support::run_tool(tools::kit::kit_command, std::move(args)); }

TEST(FontCheck, TheKitLettersWithTheGroupsFontAndNamesTheGlyphsItLacks) {
  std::string without_q = sheet_characters();
  // find must succeed here: if the sheet held no Q, erase would be given npos and throw.
  without_q.erase(without_q.find('Q'), 1);
  struct Case {
    const char* what;
    Bytes font;
    const char* said;  // empty: the kit builds
  };
  const Case cases[] = {
      {"a font with every glyph of the sheet", test_support::tiny_font(sheet_characters()).bytes, ""},
      {"a font without Q", test_support::tiny_font(without_q).bytes, "font.ttf has no glyph for Q, which the lettering needs"},
      {"a font cut short", Bytes(30, 0), "font.ttf is not a TrueType font"},
  };
  // The sheet drawn from the default font. A build with the group's font must produce a different
  // sheet.
  const auto default_sheet = tools::read_file_bytes(std::string(ZARN_ASSET_DIR) + "/chars.bmp");
  for (const Case& c : cases) {
    test_support::WorkingFolder folder;
    folder.write("font.ttf", std::string(c.font.begin(), c.font.end()));
    folder.write("kit.toml", std::string("[fonts]\nscroll = \"font.ttf\"\n"));
    ::testing::internal::CaptureStderr();
    const int code = kit({"build", "kit.toml", "out"});
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (std::string(c.said).empty()) {
      EXPECT_EQ(code, tools::exit_ok) << c.what << ": " << said;
      // The scroll lines are the font's squares, not DejaVu's letters.
      EXPECT_NE(tools::read_file_bytes((folder.path() / "out" / "chars.bmp").string()), default_sheet) << c.what;
    } else {
      EXPECT_EQ(code, tools::exit_usage) << c.what;
      EXPECT_NE(said.find(std::string("kit.toml line 2, fonts.scroll: ") + c.said), std::string::npos) << c.what << ": " << said;
    }
  }
}

}  // namespace
