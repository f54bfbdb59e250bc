// Plain words for a kit that is not TOML: the slips a person makes editing one by hand (a quote left
// open, a word without quotes, a section's ] left out, a Windows path between double quotes), told as
// what to write instead of as the parser's account.
#pragma once

#include <string>
#include <string_view>

namespace tools::kit {

// Where a kit's syntax error is and what to do about it. The line is the parser's, or the line where the
// slip began when that is earlier (a text opened with ''' and never closed).
struct SyntaxSlip {
  int line = 0;
  std::string why;
};

// The slip at the parser's `line` and `column` (from 1) of `kit_text`, from that line and the parser's
// own account `parser_words`; where no common slip fits, the parser's account, cut to one short line.
SyntaxSlip syntax_slip(std::string_view kit_text, int line, int column, std::string_view parser_words);

// A path as a kit made on Windows means it: its backslashes separate folders, as slashes do.
std::string with_forward_slashes(std::string_view path);

}  // namespace tools::kit
