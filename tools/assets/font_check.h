// A group's own font checked before it is rendered. stb_truetype reads a font's tables where their offsets
// point without checking them, so a font from a stranger's kit is walked here first, table by table and
// glyph by glyph, as the renderer will walk it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools::assets {

// Why the renderer cannot be given this font file (empty when it can): not a TrueType font, a table or a
// glyph that reaches beyond the file, a composite glyph that contains itself, a character map the
// renderer cannot search safely. Fonts with PostScript outlines (OpenType CFF) and font collections are
// named and refused.
std::string font_fault(std::span<const std::uint8_t> file);

}  // namespace tools::assets
