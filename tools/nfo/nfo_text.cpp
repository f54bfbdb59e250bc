// An NFO's text in code page 437.
#include "tools/nfo/nfo_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "tools/cli/message_text.h"
#include "tools/nfo/code_page_437.h"

namespace tools {
namespace {

// A text with one slip made throughout (curly quotes everywhere) lists its first places in full; after
// them only characters not listed yet, so that every kind of slip is seen in one run, and the message
// stays a screenful however long the text.
constexpr std::size_t places_listed_in_full = 100;
constexpr std::size_t problems_listed_at_most = 200;

constexpr char32_t byte_order_mark = 0xFEFF;
constexpr std::uint8_t utf8_byte_order_mark[] = {0xEF, 0xBB, 0xBF};

// Beyond Unicode: a byte Windows-1252 assigns no character to travels through the conversion as
// unassigned_byte + the byte, so that it is told at its place among the other problems.
constexpr char32_t unassigned_byte = 0x110000;

// Windows-1252's 0x80 to 0x9F (0 where it assigns nothing); from 0xA0 on it is Unicode's Latin-1.
constexpr std::array<char16_t, 32> cp1252_80_to_9f = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::u32string codes_of_cp1252(std::span<const std::uint8_t> file) {
  std::u32string codes;
  codes.reserve(file.size());
  for (const std::uint8_t b : file) {
    if (b < 0x80 || b >= 0xA0) {
      codes += b;
    } else {
      const char16_t code = cp1252_80_to_9f[b - 0x80];
      codes += code ? char32_t{code} : unassigned_byte + b;
    }
  }
  return codes;
}

// What to write for a character code page 437 lacks, where the choice is plain: typographic dashes,
// quotes and signs as their typewriter forms, letters as their unaccented selves.
struct StandIn {
  char32_t code;
  const char* text;
};
constexpr StandIn stand_ins[] = {
    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},    {0x2014, "-"},   {0x2015, "-"},
    {0x2212, "-"},   {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},    {0x201B, "'"},   {0x2032, "'"},
    {0x00B4, "'"},   {0x02BC, "'"},   {0x201C, "\""},  {0x201D, "\""},   {0x201E, "\""},  {0x201F, "\""},
    {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},   {0x00D7, "x"},    {0x2026, "..."}, {0x2022, "*"},
    {0x20AC, "EUR"}, {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x2122, "TM"},   {0x2190, "<-"},  {0x2192, "->"},
    {0x00B9, "1"},   {0x00B3, "3"},   {0x00BE, "3/4"}, {0x02C6, "^"},    {0x02DC, "~"},   {0x00A6, "|"},
    {0x00C0, "A"},   {0x00C1, "A"},   {0x00C2, "A"},   {0x00C3, "A"},    {0x00C8, "E"},   {0x00CA, "E"},
    {0x00CB, "E"},   {0x00CC, "I"},   {0x00CD, "I"},   {0x00CE, "I"},    {0x00CF, "I"},   {0x00D0, "D"},
    {0x00D2, "O"},   {0x00D3, "O"},   {0x00D4, "O"},   {0x00D5, "O"},    {0x00D8, "O"},   {0x00D9, "U"},
    {0x00DA, "U"},   {0x00DB, "U"},   {0x00DD, "Y"},   {0x00DE, "Th"},   {0x00E3, "a"},   {0x00F0, "d"},
    {0x00F5, "o"},   {0x00F8, "o"},   {0x00FD, "y"},   {0x00FE, "th"},   {0x0152, "OE"},  {0x0153, "oe"},
    {0x0160, "S"},   {0x0161, "s"},   {0x017D, "Z"},   {0x017E, "z"},    {0x0178, "Y"},
};

// Spaces of other widths, which an editor shows as a space.
bool is_other_space(char32_t c) { return (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000; }

// Characters an editor shows as nothing at all: soft hyphen, zero-width space and joiners, word joiner,
// a byte order mark within the text.
bool is_invisible(char32_t c) {
  return c == 0x00AD || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == byte_order_mark;
}

// "; write - instead", "; leave it out", or nothing where no stand-in is plain.
std::string stand_in_words(char32_t c) {
  if (is_other_space(c)) return "; write a plain space instead";
  if (is_invisible(c)) return "; leave it out";
  for (const StandIn& stand_in : stand_ins) {
    if (stand_in.code == c) return std::string("; write ") + stand_in.text + " instead";
  }
  return {};
}

// The character as a person finds it in the text: itself, unless it shows as a space or as nothing.
std::string character_words(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (is_other_space(c)) return std::string("a space of another width (") + code + ")";
  if (is_invisible(c)) return std::string("an invisible character (") + code + ")";
  return quoted_for_message(encode_utf8(c)) + " (" + code + ")";
}

bool listed_before(const NfoText& text, const NfoTextProblem& problem) {
  return std::any_of(text.problems.begin(), text.problems.end(), [&](const NfoTextProblem& listed) {
    return listed.character == problem.character && listed.byte == problem.byte;
  });
}

void note_problem(NfoText& text, const NfoTextProblem& problem) {
  const std::size_t listed = text.problems.size();
  if (listed < places_listed_in_full || (listed < problems_listed_at_most && !listed_before(text, problem))) {
    text.problems.push_back(problem);
  } else {
    ++text.problems_unlisted;
  }
}

// Code points as code page 437 bytes with CR LF line ends.
NfoText cp437_of_codes(const std::u32string& codes, NfoEncoding read_as) {
  NfoText text;
  text.read_as = read_as;
  int line = 1, column = 1;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char32_t code = codes[i];
    if (i == 0 && code == byte_order_mark) continue;
    if (code == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n') continue;
    if (code == '\n') {
      text.bytes.insert(text.bytes.end(), {'\r', '\n'});
      ++line;
      column = 1;
      continue;
    }
    if (code >= unassigned_byte) {
      note_problem(text, {0, static_cast<std::uint8_t>(code - unassigned_byte), line, column});
    } else if (const auto byte = cp437_byte(code)) {
      text.bytes.push_back(*byte);
    } else {
      note_problem(text, {code, 0, line, column});
    }
    ++column;
  }
  if (!text.problems.empty()) text.bytes.clear();
  return text;
}

// Text that stops being UTF-8 at byte `bad_at`: the one problem, at its line and column. What follows a
// broken byte cannot be read as characters, so nothing after it is told.
NfoText not_utf8(std::string_view text, std::size_t bad_at) {
  int line = 1, column = 1;
  for (const char32_t code : decode_utf8(text.substr(0, bad_at)).value_or(std::u32string{})) {
    column = code == '\n' ? 1 : column + 1;
    line += code == '\n';
  }
  NfoText result;
  result.read_as = NfoEncoding::utf8;
  result.problems.push_back({0, static_cast<std::uint8_t>(text[bad_at]), line, column});
  return result;
}

NfoText converted_utf8(std::string_view text) {
  std::size_t bad_at = 0;
  const auto codes = decode_utf8(text, &bad_at);
  return codes ? cp437_of_codes(*codes, NfoEncoding::utf8) : not_utf8(text, bad_at);
}

bool starts_with_utf8_byte_order_mark(std::span<const std::uint8_t> file) {
  return file.size() >= 3 && std::equal(std::begin(utf8_byte_order_mark), std::end(utf8_byte_order_mark), file.begin());
}

std::string_view text_of(std::span<const std::uint8_t> file) {
  return {reinterpret_cast<const char*>(file.data()), file.size()};
}

}  // namespace

std::optional<NfoEncoding> nfo_encoding_named(std::string_view name) {
  for (std::size_t i = 0; i < std::size(nfo_encoding_names); ++i) {
    if (name == nfo_encoding_names[i]) return static_cast<NfoEncoding>(i);
  }
  return std::nullopt;
}

NfoText nfo_text_of_file(std::span<const std::uint8_t> file, NfoEncoding encoding) {
  if (encoding == NfoEncoding::automatic) {
    const bool utf8 = starts_with_utf8_byte_order_mark(file) || decode_utf8(text_of(file));
    encoding = utf8 ? NfoEncoding::utf8 : NfoEncoding::cp437;
  }
  switch (encoding) {
    case NfoEncoding::utf8: return converted_utf8(text_of(file));
    case NfoEncoding::cp1252: return cp437_of_codes(codes_of_cp1252(file), NfoEncoding::cp1252);
    case NfoEncoding::automatic:
    case NfoEncoding::cp437: break;
  }
  return NfoText{{file.begin(), file.end()}, {}, 0, NfoEncoding::cp437};
}

NfoText nfo_text_of_utf8(std::string_view text) { return converted_utf8(text); }

std::string nfo_text_problem_words(const NfoTextProblem& problem, NfoEncoding read_as) {
  const std::string where =
      "line " + std::to_string(problem.line) + " of the text, column " + std::to_string(problem.column);
  if (problem.character == 0) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", problem.byte);
    return where + ": byte " + byte +
           (read_as == NfoEncoding::cp1252 ? " is no character of Windows-1252" : " is not UTF-8");
  }
  return where + ": " + character_words(problem.character) +
         " has no place in code page 437, the NFO's character set" + stand_in_words(problem.character);
}

std::string unlisted_problems_words(std::size_t unlisted) {
  return "and " + std::to_string(unlisted) + " more character" + (unlisted == 1 ? "" : "s") +
         " code page 437 has no place for, not listed";
}

}  // namespace tools
