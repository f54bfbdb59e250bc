// A TrueType font made in the test: a square glyph for each character asked for, in the tables a renderer
// reads (head, hhea, maxp, hmtx, cmap format 4, loca, glyf), so that a test can break one table at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct TinyFont {
  std::vector<std::uint8_t> bytes;
  // Where each table starts in `bytes`, for tests that break one.
  std::size_t cmap = 0, head = 0, hhea = 0, loca = 0, glyf = 0;
};

namespace tiny_font_detail {

inline void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

// A 400 x 700 square from (100, 0), one contour of four points on the curve.
inline std::vector<std::uint8_t> square_glyph() {
  std::vector<std::uint8_t> g;
  for (unsigned v : {1u, 100u, 0u, 500u, 700u, 3u, 0u}) put16(g, v);  // contours, bounds, end point, no code
  for (int k = 0; k < 4; ++k) g.push_back(1);                           // on the curve, coordinates as shorts
  for (unsigned dx : {100u, 0u, 400u, 0u}) put16(g, dx);
  for (unsigned dy : {0u, 700u, 0u, static_cast<unsigned>(-700) & 0xFFFF}) put16(g, dy);
  return g;
}

inline std::vector<std::uint8_t> format4_map(const std::string& characters) {
  const unsigned segments = static_cast<unsigned>(characters.size()) + 1;  // and the closing 0xFFFF
  unsigned power = 1, log = 0;
  while (power * 2 <= segments) power *= 2, ++log;
  std::vector<std::uint8_t> m;
  for (unsigned v : {4u, 16 + 8 * segments, 0u, 2 * segments, 2 * power, log, 2 * (segments - power)}) put16(m, v);
  for (unsigned char c : characters) put16(m, c);
  put16(m, 0xFFFF);
  put16(m, 0);
  for (unsigned char c : characters) put16(m, c);
  put16(m, 0xFFFF);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    put16(m, (i + 1 - static_cast<unsigned char>(characters[i])) & 0xFFFF);  // glyph i + 1
  }
  put16(m, 1);
  for (unsigned k = 0; k < segments; ++k) put16(m, 0);
  return m;
}

}  // namespace tiny_font_detail

// `characters` (ASCII, in rising order) each get glyph 1, 2, ...; glyph 0 is empty.
inline TinyFont tiny_font(const std::string& characters) {
  using namespace tiny_font_detail;
  const unsigned glyphs = static_cast<unsigned>(characters.size()) + 1;
  std::vector<std::uint8_t> head, hhea, maxp, hmtx, cmap, loca, glyf;
  put32(head, 0x00010000);
  put32(head, 0x00010000);
  put32(head, 0);
  put32(head, 0x5F0F3CF5);
  put16(head, 0);
  put16(head, 1000);  // units per em
  head.resize(50, 0);
  put16(head, 0);  // short glyph offsets
  put16(head, 0);
  put32(hhea, 0x00010000);
  for (unsigned v : {800u, static_cast<unsigned>(-200) & 0xFFFF, 0u, 600u}) put16(hhea, v);
  hhea.resize(34, 0);
  put16(hhea, glyphs);
  put32(maxp, 0x00005000);
  put16(maxp, glyphs);
  for (unsigned g = 0; g < glyphs; ++g) put16(hmtx, 600), put16(hmtx, 100);
  put16(cmap, 0);
  put16(cmap, 1);
  put16(cmap, 3), put16(cmap, 1), put32(cmap, 12);
  const auto map = format4_map(characters);
  cmap.insert(cmap.end(), map.begin(), map.end());
  put16(loca, 0);
  put16(loca, 0);  // glyph 0 has no outline
  for (unsigned g = 1; g < glyphs; ++g) {
    const auto square = square_glyph();
    glyf.insert(glyf.end(), square.begin(), square.end());
    put16(loca, static_cast<unsigned>(glyf.size() / 2));
  }
  const std::vector<std::pair<const char*, const std::vector<std::uint8_t>*>> tables = {
      {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}};
  TinyFont font;
  std::vector<std::uint8_t>& out = font.bytes;
  put32(out, 0x00010000);
  put16(out, static_cast<unsigned>(tables.size()));
  put16(out, 64), put16(out, 2), put16(out, 48);
  std::size_t offset = 12 + 16 * tables.size();
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), tag, tag + 4);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, static_cast<std::uint32_t>(data->size()));
    const std::string name(tag);
    if (name == "cmap") font.cmap = offset;
    if (name == "head") font.head = offset;
    if (name == "hhea") font.hhea = offset;
    if (name == "loca") font.loca = offset;
    if (name == "glyf") font.glyf = offset;
    offset += (data->size() + 3) / 4 * 4;
  }
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), data->begin(), data->end());
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return font;
}

}  // namespace test_support
