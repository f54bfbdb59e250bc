// A group's NFO text as the code page 437 bytes of an NFO file, from the encoding it was saved in: code
// page 437 as NFO editors save it, UTF-8 as text editors do, or Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// How an NFO's file is written. `automatic`: a file that is valid UTF-8 (or starts with UTF-8's byte
// order mark) is UTF-8, any other is code page 437, the encoding NFO files are made in.
enum class NfoEncoding { automatic, cp437, utf8, cp1252 };

// The names a kit and the command line give the encodings, in the order of NfoEncoding.
inline constexpr const char* nfo_encoding_names[] = {"auto", "cp437", "utf-8", "cp1252"};

// The encoding of a name of nfo_encoding_names; none for another name.
std::optional<NfoEncoding> nfo_encoding_named(std::string_view name);

// What keeps an NFO's text from code page 437, at its line and column (both from 1, a column a character):
// a character the code page has no place for, or (character 0) a byte that is no character of the
// encoding the file is read in.
struct NfoTextProblem {
  char32_t character = 0;
  std::uint8_t byte = 0;
  int line = 0;
  int column = 0;
};

// An NFO's text made code page 437, or what keeps it from being.
struct NfoText {
  std::vector<std::uint8_t> bytes;      // the NFO's text, when there are no problems
  std::vector<NfoTextProblem> problems;  // in the text's order; with very many, not every one (see below)
  std::size_t problems_unlisted = 0;     // the problems left out of `problems`
  NfoEncoding read_as = NfoEncoding::cp437;  // the encoding the file was read in (never automatic)
};

// The bytes of an NFO's file in code page 437. A code page 437 file is taken as it is, byte for byte. Text
// in another encoding is converted: each line end (LF or CR LF) becomes CR LF as NFO files have them, and
// a byte order mark at the start is dropped. Every character code page 437 has no place for is a problem;
// the first 100 are listed where they are, and after them the first place of each other character (200
// listed at most), so that a text full of one slip still shows every kind of slip.
NfoText nfo_text_of_file(std::span<const std::uint8_t> file, NfoEncoding encoding);

// UTF-8 text (a kit's own) converted as nfo_text_of_file converts a UTF-8 file.
NfoText nfo_text_of_utf8(std::string_view text);

// A problem in words, with a stand-in where one is plain: "line 3 of the text, column 6: '—' (U+2014) has
// no place in code page 437, the NFO's character set; write - instead".
std::string nfo_text_problem_words(const NfoTextProblem& problem, NfoEncoding read_as);

// The problems left unlisted, in words: "and 250 more characters code page 437 has no place for, not listed".
std::string unlisted_problems_words(std::size_t unlisted);

}  // namespace tools
