// The characters the intro's two bitmap fonts draw, row by row as their glyph sheets hold them, so that
// the fonts, the tools that draw their sheets and the checks of a group's texts agree. Both fonts have one
// case: a capital is drawn with its small letter's glyph.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace base {

// The scroll font ("chars.bmp"), 16x24 cells.
inline constexpr std::array<const char*, 3> large_font_rows = {"abcdefghijklmnopqrst", "uvwxyz0123456789.,:'",
                                                               "-+*?!/() "};
// The NFO screen's font ("chars2.bmp"), 8x14 cells.
inline constexpr std::array<const char*, 2> small_font_rows = {"abcdefghijklmnopqrstuvwxyz0123456789:;/-",
                                                               "().,?!\"'#+ "};

template <std::size_t rows>
bool font_rows_hold(const std::array<const char*, rows>& font_rows, char c) {
  const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == '\0') return false;
  return std::any_of(font_rows.begin(), font_rows.end(),
                     [&](const char* row) { return std::string_view(row).find(lower) != std::string_view::npos; });
}

// Whether the font has a glyph for the character (either case of a letter).
inline bool large_font_draws(char c) { return font_rows_hold(large_font_rows, c); }
inline bool small_font_draws(char c) { return font_rows_hold(small_font_rows, c); }

}  // namespace base
