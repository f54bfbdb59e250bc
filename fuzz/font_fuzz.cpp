// A group's font over any bytes: the check refuses it with a reason, or passes it, and then the renderer
// measures and draws every glyph the lettering uses within the font's bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/font_characters.h"
#include "tools/assets/font_check.h"
#include "tools/assets/glyph_raster.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto font = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  if (!tools::assets::font_fault(*font).empty()) return 0;
  const tools::assets::GlyphRaster raster(font, 24);
  if (!raster.ok()) return 0;
  std::string text;
  for (const char* row : base::large_font_rows) text += row;
  text += "\xC3\x84\xE2\x82\xAC";  // beyond ASCII too: a character map's other segments
  raster.missing_glyph(text);
  const tools::assets::Coverage drawn = raster.render(text, 640, 48, 0, 36, raster.text_width(text) % 3);
  if (drawn.values.size() != 640u * 48) std::abort();
  return 0;
}
