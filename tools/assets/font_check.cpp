// Walking a TrueType font's tables within its bytes.
#include "tools/assets/font_check.h"

#include <map>
#include <optional>
#include <vector>

namespace tools::assets {
namespace {

// Deeper composite glyphs are refused: real fonts nest two or three.
constexpr int composite_depth_most = 8;
// Points of one simple glyph: far above any letter's.
constexpr int glyph_points_most = 20000;

// The font's bytes, read big-endian, every read within them.
class FontBytes {
 public:
  // Holds a view of the caller's bytes, not a copy, so they must outlive the walk.
  explicit FontBytes(std::span<const std::uint8_t> file) : file_(file) {}

  std::size_t size() const { return file_.size(); }
  // Compares `length` with the room left after `offset`, so offset + length is never computed and
  // cannot wrap. With size 100 and offset 98, a length of 2 holds and a length of 3 does not.
  bool holds(std::uint64_t offset, std::uint64_t length) const { return offset <= size() && length <= size() - offset; }
  // A read past the end yields 0 instead of touching memory. The wider reads below build on this,
  // so a stray offset gives zeros, not a crash.
  std::uint8_t u8(std::uint64_t at) const { return holds(at, 1) ? file_[at] : 0; }
  // Big-endian: the bytes 0x12 0x34 give 0x1234.
  std::uint16_t u16(std::uint64_t at) const { return static_cast<std::uint16_t>(u8(at) << 8 | u8(at + 1)); }
  std::int16_t s16(std::uint64_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::uint64_t at) const { return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2); }

 private:
  std::span<const std::uint8_t> file_;
};

// A table's absolute offset in the file and its byte length, both taken from the table directory.
struct Table {
  std::uint64_t offset = 0, length = 0;
};

class FontWalk {
 public:
  explicit FontWalk(std::span<const std::uint8_t> file) : bytes_(file) {}

  // Each message starts with a verb ("is …", "has …"), so it reads after the font's name. The
  // first failing check wins.
  std::string fault() {
    if (bytes_.size() < 12) return "is too short for a font";
    const std::uint32_t tag = bytes_.u32(0);
    if (tag == 0x74746366) return "is a font collection (.ttc): give one font of it";  // "ttcf"
    if (tag == 0x4F54544F) return "has PostScript outlines (OpenType CFF), which are not taken: give a TrueType font";
    if (tag != 0x00010000 && tag != 0x74727565) return "is not a TrueType font";  // 1.0 or "true"
    if (std::string why = read_tables(); !why.empty()) return why;
    // The order is needed: check_head sets long_offsets_ and glyph_count_ for the later checks,
    // and check_loca fills glyph_starts_, which check_glyphs reads.
    for (auto check : {&FontWalk::check_head, &FontWalk::check_metrics, &FontWalk::check_cmap, &FontWalk::check_loca,
                       &FontWalk::check_glyphs}) {
      if (std::string why = (this->*check)(); !why.empty()) return why;
    }
    return {};
  }

 private:
  std::string read_tables() {
    // The table count sits at offset 4. Each 16-byte record from offset 12 holds the tag, then the
    // table's offset at +8 and its length at +12.
    const std::uint16_t count = bytes_.u16(4);
    // Computed in 64 bits, so count * 16 cannot wrap; 65535 tables need 1048560 bytes.
    if (!bytes_.holds(12, std::uint64_t{count} * 16)) return "has a table directory beyond its end";
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t record = 12 + std::uint64_t{i} * 16;
      const Table table{bytes_.u32(record + 8), bytes_.u32(record + 12)};
      // Every table's stated range is checked against the file here, so later reads within a
      // table's length stay inside the file.
      if (!bytes_.holds(table.offset, table.length)) return "has a table beyond its end";
      // The renderer takes the first table of each name.
      tables_.try_emplace(bytes_.u32(record), table);
    }
    // Only CFF without 'glyf' is refused; a font with both goes on to the glyph checks.
    if (tables_.contains(tag_of("CFF ")) && !tables_.contains(tag_of("glyf"))) {
      return "has PostScript outlines (OpenType CFF), which are not taken: give a TrueType font";
    }
    // Once these are all present, table() below never throws from map::at.
    for (const char* name : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"}) {
      if (!tables_.contains(tag_of(name))) return std::string("has no '") + name + "' table";
    }
    return {};
  }

  // Packs four characters big-endian, in the same order u32 reads a directory tag. The name must
  // have at least four characters.
  static std::uint32_t tag_of(const char* name) {
    return static_cast<std::uint32_t>(name[0]) << 24 | static_cast<std::uint32_t>(name[1]) << 16 |
           static_cast<std::uint32_t>(name[2]) << 8 | static_cast<std::uint32_t>(name[3]);
  }
  const Table& table(const char* name) const { return tables_.at(tag_of(name)); }

  std::string check_head() {
    const Table& head = table("head");
    // The length checks come first so the reads at +18 and +50 (and at +4 in 'maxp') fall inside
    // the table.
    if (head.length < 54) return "has a 'head' table too short";
    const std::uint16_t em = bytes_.u16(head.offset + 18);
    if (em < 16 || em > 16384) return "has " + std::to_string(em) + " units per em; fonts have 16 to 16384";
    long_offsets_ = bytes_.u16(head.offset + 50);
    // check_loca reads only 0 (two-byte entries, stored halved) and 1 (four-byte entries).
    if (long_offsets_ > 1) return "has an index of glyph offsets of an unknown kind";
    const Table& maxp = table("maxp");
    if (maxp.length < 6) return "has a 'maxp' table too short";
    glyph_count_ = bytes_.u16(maxp.offset + 4);
    if (glyph_count_ == 0) return "has no glyphs";
    return {};
  }

  // The horizontal metrics hold an advance for every glyph.
  std::string check_metrics() {
    const Table& hhea = table("hhea");
    if (hhea.length < 36) return "has an 'hhea' table too short";
    const std::uint16_t full = bytes_.u16(hhea.offset + 34);
    // full must lie in 1..glyph_count_, so glyph_count_ - full below cannot go negative.
    if (full == 0 || full > glyph_count_) return "has a number of glyph metrics that does not fit its glyphs";
    // Each full metric takes 4 bytes and each remaining glyph 2 bytes; 10 glyphs with 4 full
    // metrics need 4*4 + 6*2 = 28 bytes.
    const std::uint64_t needed = std::uint64_t{full} * 4 + std::uint64_t{glyph_count_ - full} * 2;
    if (table("hmtx").length < needed) return "has an 'hmtx' table too short for its glyphs";
    return {};
  }

  // The character map the renderer picks: the last Unicode one.
  std::string check_cmap() {
    const Table& cmap = table("cmap");
    const std::uint16_t count = bytes_.u16(cmap.offset + 2);
    // A 4-byte header, then one 8-byte record per subtable.
    if (cmap.length < 4 + std::uint64_t{count} * 8) return "has a character map directory beyond its table";
    std::optional<std::uint64_t> chosen;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t record = cmap.offset + 4 + std::uint64_t{i} * 8;
      const std::uint16_t platform = bytes_.u16(record), encoding = bytes_.u16(record + 2);
      // Later matching records overwrite earlier ones, so the last one counts: platform 0 with any
      // encoding, or platform 3 with encoding 1 or 10.
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
        // The subtable offset counts from the start of 'cmap' and may point anywhere, so
        // check_character_map bounds it against the whole file.
        chosen = cmap.offset + bytes_.u32(record + 4);
      }
    }
    if (!chosen) return "has no Unicode character map";
    return check_character_map(*chosen);
  }

  std::string check_character_map(std::uint64_t at) {
    // 16 bytes covers every header field the formats below read.
    if (!bytes_.holds(at, 16)) return "has a character map beyond its end";
    switch (bytes_.u16(at)) {
      // Format 0: the length field at +2 must fit in the file.
      case 0: return bytes_.holds(at, bytes_.u16(at + 2)) ? "" : "has a character map beyond its end";
      case 6: return bytes_.holds(at + 10, std::uint64_t{bytes_.u16(at + 8)} * 2) ? "" : "has a character map beyond its end";
      case 4: return check_segment_map(at);
      case 12:
      // Formats 12 and 13: a group count at +12, then 12-byte groups from +16.
      case 13: return bytes_.holds(at + 16, std::uint64_t{bytes_.u32(at + 12)} * 12) ? "" : "has a character map beyond its end";
      default: return "has a character map of a kind the renderer does not read (format " + std::to_string(bytes_.u16(at)) + ")";
    }
  }

  // The segments are searched by halves with the map's own search fields, so those must be the ones the
  // segment count gives, and each segment's glyph list must lie within the font.
  std::string check_segment_map(std::uint64_t at) {
    // The field at +6 is twice the segment count. Four arrays of 2*n bytes plus a 2-byte pad
    // follow from +14, which is 8*n bytes from +16.
    const std::uint32_t segments = bytes_.u16(at + 6) / 2u;
    if (segments == 0 || !bytes_.holds(at + 16, std::uint64_t{segments} * 8)) return "has a character map beyond its end";
    // The range and shift fields are stored doubled, so they are halved before comparing.
    const std::uint32_t range = bytes_.u16(at + 8) / 2u, selector = bytes_.u16(at + 10), shift = bytes_.u16(at + 12) / 2u;
    std::uint32_t power = 1, log = 0;
    while (power * 2 <= segments) power *= 2, ++log;
    if (range != power || selector != log || shift != segments - power) {
      return "has a character map whose search fields do not match its segments";
    }
    // Ends begin at +14; starts follow after a 2-byte pad; starts + 4*n skips the starts and the
    // deltas to reach the range offsets.
    const std::uint64_t ends = at + 14, starts = ends + segments * 2 + 2, offsets = starts + segments * 4;
    for (std::uint32_t i = 0; i < segments; ++i) {
      const std::uint16_t end = bytes_.u16(ends + i * 2), start = bytes_.u16(starts + i * 2);
      const std::uint16_t offset = bytes_.u16(offsets + i * 2);
      // A segment with no range offset, or with start after end, has no glyph list to check.
      if (offset == 0 || start > end) continue;
      // The range offset counts from its own position in the array.
      const std::uint64_t first = offsets + i * 2 + offset;
      // Each code from start to end needs one 2-byte entry; start 65 and end 90 need 52 bytes.
      if (!bytes_.holds(first, (std::uint64_t{end} - start + 1) * 2)) return "has a character map pointing beyond its end";
    }
    return {};
  }

  std::string check_loca() {
    const Table& loca = table("loca");
    // Short entries hold the offset halved, which is why they are doubled below.
    const std::uint64_t entry = long_offsets_ ? 4 : 2;
    if (loca.length < (std::uint64_t{glyph_count_} + 1) * entry) return "has a 'loca' table too short for its glyphs";
    const Table& glyf = table("glyf");
    std::uint64_t previous = 0;
    // There are glyph_count_ + 1 entries: the last marks where the final glyph ends.
    for (std::uint32_t g = 0; g <= glyph_count_; ++g) {
      const std::uint64_t offset = long_offsets_ ? bytes_.u32(loca.offset + g * 4) : bytes_.u16(loca.offset + g * 2) * 2ull;
      // Offsets must never decrease and must stay within 'glyf', so every glyph's span lies inside
      // that table and is never negative.
      if (offset < previous || offset > glyf.length) return "has glyph offsets out of order or beyond its 'glyf' table";
      glyph_starts_.push_back(glyf.offset + offset);
      previous = offset;
    }
    return {};
  }

  std::string check_glyphs() {
    // A walked glyph's depth is 0 when it is simple or empty, and n + 1 when it is a composite
    // whose deepest part has depth n.
    std::vector<int> depth(glyph_count_, -1);  // -1 not walked yet; -2 being walked
    for (std::uint32_t g = 0; g < glyph_count_; ++g) {
      // Glyphs already walked as someone's parts return at once, so each glyph is walked only
      // once.
      if (std::string why = check_glyph(g, depth, 0); !why.empty()) return "glyph " + std::to_string(g) + ": " + why;
    }
    return {};
  }

  // A glyph's outline within its bytes; a composite's parts too, none of them containing the glyph itself.
  std::string check_glyph(std::uint32_t g, std::vector<int>& depth, int level) {
    if (depth[g] >= 0) return {};
    // -2 is set only while a composite's parts are walked, so meeting it again means the glyph
    // reaches itself.
    if (depth[g] == -2) return "is part of itself";
    if (level > composite_depth_most) return "nests its parts too deep";
    const std::uint64_t begin = glyph_starts_[g], end = glyph_starts_[g + 1];
    // A glyph of zero length has no outline and is accepted.
    if (begin == end) return depth[g] = 0, std::string();
    // 10 bytes: the contour count, then four bounding-box values.
    if (end - begin < 10) return "is shorter than its header";
    const std::int16_t contours = bytes_.s16(begin);
    // A non-negative contour count marks a simple glyph; a negative one marks a composite.
    if (contours >= 0) {
      depth[g] = 0;
      return check_simple_glyph(begin, end, contours);
    }
    depth[g] = -2;
    int deepest = 0;
    std::string why = check_composite_glyph(begin, end, depth, level, deepest);
    if (!why.empty()) return why;
    // `level` limits the recursion, and `deepest` covers parts walked earlier. A glyph whose
    // deepest part has depth 8 would get 9 and is refused.
    if (deepest + 1 > composite_depth_most) return "nests its parts too deep";
    depth[g] = deepest + 1;
    return {};
  }

  std::string check_simple_glyph(std::uint64_t begin, std::uint64_t end, int contours) {
    if (contours == 0) return {};
    std::uint64_t at = begin + 10;
    // One 2-byte end index per contour, plus the 2-byte instruction length.
    if (end - at < std::uint64_t(contours) * 2 + 2) return "has contours beyond its end";
    int points = 0, previous_end = -1;
    std::vector<int> contour_starts;
    for (int c = 0; c < contours; ++c) {
      const int last = bytes_.u16(at + c * 2);
      // Contour ends must rise strictly. Ends 3 and 7 give 8 points, with contours starting at 0
      // and 4.
      if (last <= previous_end) return "has contours out of order";
      contour_starts.push_back(previous_end + 1);
      previous_end = last;
    }
    points = previous_end + 1;
    if (points > glyph_points_most) return "has too many points";
    at += std::uint64_t(contours) * 2;
    // This may pass `end`; the checks after it catch that.
    at += 2 + bytes_.u16(at);  // the instructions
    std::vector<std::uint8_t> flags;
    while (static_cast<int>(flags.size()) < points) {
      if (at >= end) return "has point flags beyond its end";
      const std::uint8_t flag = bytes_.u8(at++);
      int repeat = 0;
      // With bit 8 set, the next byte repeats this flag that many more times, so a flag followed
      // by 3 covers four points. A repeat may overshoot `points`; only the first `points` flags
      // are used.
      if (flag & 8) {
        if (at >= end) return "has point flags beyond its end";
        repeat = bytes_.u8(at++);
      }
      for (int k = 0; k <= repeat; ++k) flags.push_back(flag);
    }
    std::uint64_t coordinates = 0;
    for (int i = 0; i < points; ++i) {
      // For each axis, a point takes 1 byte when its short bit (2 for x, 4 for y) is set, none
      // when its same bit (16 or 32) is set instead, and 2 bytes otherwise.
      coordinates += (flags[i] & 2) ? 1 : (flags[i] & 16) ? 0 : 2;
      coordinates += (flags[i] & 4) ? 1 : (flags[i] & 32) ? 0 : 2;
    }
    // at > end catches the instruction skip that went past the glyph.
    if (at > end || end - at < coordinates) return "has point coordinates beyond its end";
    // A contour that starts off its curve is started from the point after: that point must be there.
    for (int start : contour_starts) {
      if (!(flags[start] & 1) && start + 1 >= points) return "ends with a contour of one point off its curve";
    }
    return {};
  }

  std::string check_composite_glyph(std::uint64_t begin, std::uint64_t end, std::vector<int>& depth, int level,
                                    int& deepest) {
    std::uint64_t at = begin + 10;
    for (bool more = true; more;) {
      // Each part starts with 4 bytes: its flags and its glyph index.
      if (at > end || end - at < 4) return "has a part beyond its end";
      const std::uint16_t flags = bytes_.u16(at), part = bytes_.u16(at + 2);
      at += 4;
      if (!(flags & 2)) return "places a part by matching points, which the renderer does not do";
      // The arguments take 4 bytes with bit 1 set, else 2. A transform adds 2 bytes (bit 8), 4
      // (bit 64) or 8 (bit 128). Flags 1|2|8 take 6 bytes after the part's header.
      std::uint64_t size = (flags & 1) ? 4 : 2;
      size += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
      if (end - at < size) return "has a part beyond its end";
      at += size;
      // Part indices at or above glyph_count_ are not walked.
      if (part < glyph_count_) {
        if (std::string why = check_glyph(part, depth, level + 1); !why.empty()) {
          // Cycle and depth messages pass up unchanged; every other message gains "a part " at
          // each level.
          return why == "is part of itself" || why == "nests its parts too deep" ? why : "a part " + why;
        }
        deepest = std::max(deepest, depth[part]);
      }
      // Bit 32 means another part follows.
      more = flags & 32;
    }
    return {};
  }

  FontBytes bytes_;
  std::map<std::uint32_t, Table> tables_;
  // Always 0 or 1 once check_head passes.
  std::uint16_t long_offsets_ = 0;
  std::uint32_t glyph_count_ = 0;
  std::vector<std::uint64_t> glyph_starts_;  // glyph_count_ + 1 of them, absolute
};

}  // namespace

// Builds a fresh walk for each call, so no state carries from one font to the next.
std::string font_fault(std::span<const std::uint8_t> file) { return FontWalk(file).fault(); }

}  // namespace tools::assets
