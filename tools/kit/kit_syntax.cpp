// The common slips of a hand-edited kit, found from the line the parser stopped at.
#include "tools/kit/kit_syntax.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "tools/cli/message_text.h"

namespace tools::kit {
namespace {

// The parser's account, where no slip fits, is told as far as one short line holds it.
constexpr std::size_t parser_words_most_characters = 160;

// Slips are recognised from fragments of the parser's own wording, matched as plain substrings
// with their case as written.
bool mentions(std::string_view words, std::string_view what) { return words.find(what) != std::string_view::npos; }

// Only spaces and tabs count; empty or all-blank text gives an empty view. Example "  a b ": the
// first non-blank is at 2 and the last at 4, so the result is the 3 characters "a b".
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits at each \n and drops a \r before it, so a kit saved with Windows line ends gives the same
// lines. Text ending in \n gives a last empty line, and empty text one empty line, so index line -
// 1 matches the parser's line numbers counted from 1. The views point into `text`, which must
// outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// A line's text up to a comment, for a value that is not quoted.
std::string_view before_comment(std::string_view text) { return trimmed(text.substr(0, text.find('#'))); }

// A line "key = value": the key, the value as written (to the line's end), and the value's column.
struct KeyValue {
  std::string_view key;
  std::string_view value;
  // Counted from 1, as the parser counts; with no value it is one past the line's end.
  std::size_t value_column = 0;
};

// The first = splits key from value, so any later = stays in the value. A line with no =, an empty
// key, or a key part starting with [ or # (a section or a comment that holds an =) is no key =
// value line. Example `name = "X"`: the key is name, the value "X" with its quotes, at column 8.
std::optional<KeyValue> key_value_of(std::string_view line) {
  const auto equals = line.find('=');
  const std::string_view key = trimmed(line.substr(0, equals));
  if (equals == std::string_view::npos || key.empty() || key.front() == '[' || key.front() == '#') return std::nullopt;
  const std::string_view after = line.substr(equals + 1);
  const std::string_view value = trimmed(after);
  // The value is a view into the line, so the difference of their pointers is the value's offset.
  const std::size_t column = value.empty() ? line.size() + 1 : static_cast<std::size_t>(value.data() - line.data()) + 1;
  return KeyValue{key, value, column};
}

// substr clamps at the text's end, so a text shorter than `start` simply compares unequal.
bool opens_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Where the quoted text opening `value` closes, or npos. Between double quotes a backslash escapes the
// character after it; between single quotes nothing is escaped.
std::size_t closing_quote(std::string_view value) {
  // The value must not be empty, since its first character is read; every caller passes one that
  // starts with a quote.
  const char quote = value.front();
  for (std::size_t at = 1; at < value.size(); ++at) {
    if (quote == '"' && value[at] == '\\') {
      // Skips the escaped character, so \" does not close the text; a backslash at the very end
      // steps past the last character and the loop ends with npos.
      ++at;
    } else if (value[at] == quote) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Only the first `count` characters must be hexadecimal; more may follow. Example "00e9x" with 4
// is true.
bool is_hex_digits(std::string_view text, std::size_t count) {
  const auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  return text.size() >= count && std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), is_hex);
}

// The first escape TOML does not have in a double-quoted value ("\m"), or empty.
std::string_view unknown_escape(std::string_view value) {
  // Starts at 1, past the opening quote, and stops while a character still follows, so a lone
  // backslash at the end is not reported. Example `"C:\Music"`: the backslash at 3 is followed by
  // M, which is none of TOML's escapes, so "\M" is returned.
  for (std::size_t at = 1; at + 1 < value.size(); ++at) {
    if (value[at] != '\\') continue;
    const char next = value[at + 1];
    const std::string_view rest = value.substr(at + 2);
    const bool known = std::string_view("btnfr\"\\").find(next) != std::string_view::npos ||
                       (next == 'u' && is_hex_digits(rest, 4)) || (next == 'U' && is_hex_digits(rest, 8));
    if (!known) return value.substr(at, 2);
    // Steps over the escaped character too, so in \\n the second backslash is not read as starting
    // \n.
    ++at;
  }
  return {};
}

// The two key names the table gives a path kind.
bool names_a_file(std::string_view key) { return key == "file" || key == "image"; }

std::string escape_words(const KeyValue& kv, std::string_view escape) {
  // The text between the quotes; the caller has already found that the closing quote exists.
  const std::string_view inner = kv.value.substr(1, closing_quote(kv.value) - 1);
  const std::string start = cut_for_message(escape) +
                            " is no escape TOML knows: between double quotes a backslash starts one (\\t is a tab, "
                            "\\n a line break)";
  // A path gets both ways out, for example image = "art\logo.png" gets "art/logo.png" and
  // 'art\logo.png'; any other text is told to double its backslashes or use single quotes.
  if (names_a_file(kv.key)) {
    return start + "; write the path with / (" + cut_for_message(with_forward_slashes(inner)) +
           ") or between single quotes ('" + cut_for_message(inner) + "')";
  }
  return start + "; write \\\\ for a backslash, or put the text between single quotes";
}

// The typographic quotes a word processor or a phone puts in place of the typewriter's.
constexpr std::string_view typographic_quotes[] = {"\u201C", "\u201D", "\u201E", "\u2018",
                                                   "\u2019", "\u00AB", "\u00BB"};

std::optional<std::string_view> typographic_quote_opening(std::string_view value) {
  // Compares the bytes each quote is written with at the start of the value and returns the
  // matching entry of the table, which outlives the call.
  for (std::string_view quote : typographic_quotes) {
    if (opens_with(value, quote)) return quote;
  }
  return std::nullopt;
}

std::string without_typographic_quotes(std::string_view text) {
  std::string out;
  // Drops each typographic quote wherever it stands and copies every other byte one at a time, so
  // other UTF-8 characters pass through whole.
  for (std::size_t at = 0; at < text.size();) {
    const auto quote = typographic_quote_opening(text.substr(at));
    if (quote) {
      at += quote->size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// A word without quotes: "yes" meant as a switch, anything else meant as text.
std::string bare_word_words(const KeyValue& kv) {
  // A trailing comment is cut off first so that only the word is shown; the list holds switch
  // words TOML does not take, and any other bare word is shown back in quotes as text.
  const std::string word(before_comment(kv.value));
  for (const char* switch_word : {"yes", "no", "on", "off", "True", "False", "TRUE", "FALSE", "Yes", "No"}) {
    if (word == switch_word) return quoted_for_message(word) + " is no value TOML knows: a switch is true or false";
  }
  return quoted_for_message(word) + " is no value TOML knows: text goes in quotes, " + cut_for_message(kv.key) +
         " = \"" + cut_for_message(word) + "\"";
}

std::string number_words(const KeyValue& kv) {
  const std::string_view value = before_comment(kv.value);
  // The leading run of digits, signs and underscores becomes the example; for "12px" the answer
  // suggests objects_size = 12.
  const auto digits_end = value.find_first_not_of("+-0123456789_", 0);
  const std::string_view digits = value.substr(0, digits_end);
  const std::string example = digits.empty() ? "12" : std::string(digits);
  return quoted_for_message(value) + " is not a number: a whole number is digits alone, " + cut_for_message(kv.key) +
         " = " + cut_for_message(example) + "; text goes in quotes";
}

// The slip of a line "key = value" the parser stopped at, if it is a common one.
std::optional<std::string> value_slip(const KeyValue& kv, std::string_view parser_words) {
  // The checks go from what the line plainly shows to what only the parser's words tell, and the
  // first that fits is the answer: no value, a value hidden by #, an open or badly escaped quote,
  // text after the value, a typographic quote, a bare word, a malformed number.
  const std::string key = cut_for_message(kv.key);
  if (kv.value.empty()) return key + " = has no value: give one, such as text in quotes, a number, or true or false";
  // Example `logo = #141e5a`: TOML reads everything from # as a comment, so the key has nothing,
  // and the answer shows the colour as "#141e5a".
  if (kv.value.front() == '#') {
    return key + " = has no value, since what follows # is a comment: a colour goes in quotes, \"" +
           cut_for_message(kv.value) + "\"";
  }
  // A text opened with three quotes runs over several lines, so the one-line quote checks below
  // are left out for it.
  const bool multi_line = opens_with(kv.value, "\"\"\"") || opens_with(kv.value, "'''");
  if ((kv.value.front() == '"' || kv.value.front() == '\'') && !multi_line) {
    // A one-character C string, so the quote can be joined into the words.
    const char quote[2] = {kv.value.front(), '\0'};
    if (closing_quote(kv.value) == std::string_view::npos) {
      return std::string("the text opened with ") + quote + " at column " + std::to_string(kv.value_column) +
             " is not closed on its line: end it with " + quote + " (a text of several lines goes between " + quote +
             quote + quote + " and " + quote + quote + quote + ")";
    }
    // Only double quotes have escapes; single-quoted text is taken literally.
    if (const std::string_view escape = unknown_escape(kv.value); quote[0] == '"' && !escape.empty()) {
      return escape_words(kv, escape);
    }
  }
  if (mentions(parser_words, "expected a comment or whitespace")) {
    return "only a comment (# and your words) may follow the value of " + key + " on its line";
  }
  if (const auto quote = typographic_quote_opening(kv.value)) {
    return "the value starts with " + std::string(*quote) +
           ", a typographic quote: TOML's quotes are the plain \" and ', " + key + " = \"" +
           cut_for_message(without_typographic_quotes(before_comment(kv.value))) + "\"";
  }
  // The cast keeps isalpha and isdigit defined for bytes above 127.
  const auto first = static_cast<unsigned char>(kv.value.front());
  if (std::isalpha(first) || first == '_') return bare_word_words(kv);
  if (std::isdigit(first) || first == '+' || first == '-') return number_words(kv);
  return std::nullopt;
}

// The slip of a section's line "[name]", if it is a common one.
std::optional<std::string> header_slip(std::string_view line, std::string_view parser_words) {
  // The caller has checked that the line opens with [, so find does not fail here; the name runs
  // to the ] or, with none, to a comment or the line's end.
  const std::string_view name = before_comment(line.substr(line.find('[') + 1));
  const auto close = name.find(']');
  const std::string_view bare = trimmed(name.substr(0, close));
  // The parser's report of a second [name] goes first, whatever the header looks like.
  if (mentions(parser_words, "cannot redefine existing table")) {
    const std::string header = std::string("[").append(cut_for_message(bare)).append("]");
    return header + " is given a second time: keep all of its keys under one " + header;
  }
  if (bare.find_first_of(" \t") != std::string_view::npos) {
    std::string joined_name(bare);
    // Each space or tab becomes _, so "[nfo screen]" is answered with [nfo_screen].
    std::replace_if(joined_name.begin(), joined_name.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
    return "a section's name has no spaces: [" + cut_for_message(joined_name) + "]";
  }
  if (close == std::string_view::npos) return "the section's name is not closed: write [" + cut_for_message(bare) + "]";
  // Text after the ] that is not a comment, as in "[logo] x".
  if (!trimmed(name.substr(close + 1)).empty()) {
    return std::string("only a comment (# and your words) may follow a section's [name] on its line");
  }
  return std::nullopt;
}

// A text opened with ''' or """ and never closed, the parser running into the kit's end: the line it opens
// on, the last such opening in the kit.
std::optional<SyntaxSlip> unclosed_block(const std::vector<std::string_view>& lines) {
  // Runs from the last line back to the first; `index-- > 0` tests before stepping down, so index
  // 0 is reached and the unsigned count never wraps. An opening counts only when the same three
  // quotes do not follow on its own line, and the caller asks only when the parser reports the end
  // of the file; the line is given from 1.
  for (std::size_t index = lines.size(); index-- > 0;) {
    const auto kv = key_value_of(lines[index]);
    if (!kv) continue;
    for (const char* quotes : {"'''", "\"\"\""}) {
      if (opens_with(kv->value, quotes) && kv->value.find(quotes, 3) == std::string_view::npos) {
        return SyntaxSlip{static_cast<int>(index) + 1, std::string("the ") + quotes + " opening the value of " +
                                                           cut_for_message(kv->key) + " is never closed: end the text with " +
                                                           quotes};
      }
    }
  }
  return std::nullopt;
}

// Slips the parser's account names whatever the line holds.
std::optional<std::string> account_slip(std::string_view line, std::string_view parser_words) {
  // Slips the parser names outright, whatever the line holds.
  if (mentions(parser_words, "invalid utf-8") || mentions(parser_words, "Invalid UTF-8")) {
    return std::string(
        "the kit is not UTF-8 text here: save it as UTF-8 (an editor's \"Save as\" offers the encoding)");
  }
  // On a section line the same report is a repeated table, which header_slip words itself, so it
  // is left to that.
  if (mentions(parser_words, "cannot redefine existing") && !opens_with(trimmed(line), "[")) {
    const auto kv = key_value_of(line);
    const std::string key = kv ? cut_for_message(kv->key) : std::string("this key");
    return key + " is given a second time in its section: keep one";
  }
  if (mentions(parser_words, "expected comma or closing ']'")) {
    return std::string("a list needs a comma between its values and ] at its end");
  }
  if (mentions(parser_words, "parsing array: encountered end-of-file")) {
    return std::string("a list opened with [ is not closed with ]");
  }
  return std::nullopt;
}

// A line that is no section, no key = value and no comment.
std::optional<std::string> line_slip(std::string_view line) {
  // Blank lines and comments are never slips; a line with no = at all is told the three shapes a
  // line may take.
  const std::string_view text = trimmed(line);
  if (text.empty() || text.front() == '#') return std::nullopt;
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) {
    return std::string("each line of a kit is a [section], a key = value, or a # comment");
  }
  const std::string_view key = trimmed(text.substr(0, equals));
  // TOML allows spaces only in a quoted key, so a key with a space that does not start with a
  // quote is a slip.
  if (key.find_first_of(" \t") != std::string_view::npos && key.front() != '"' && key.front() != '\'') {
    return quoted_for_message(key) + " has a space: a key is one word of letters, digits, _ and -";
  }
  return std::nullopt;
}

}  // namespace

// Every backslash becomes a slash: "art\logo.png" gives "art/logo.png".
std::string with_forward_slashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

SyntaxSlip syntax_slip(std::string_view kit_text, int line, int column, std::string_view parser_words) {
  // A parser line outside the kit (0, or past its end) gives empty text, which no line check
  // matches, so only the end-of-file, account or fallback answers apply.
  const std::vector<std::string_view> lines = lines_of(kit_text);
  const bool within = line >= 1 && static_cast<std::size_t>(line) <= lines.size();
  const std::string_view text = within ? lines[line - 1] : std::string_view{};
  // An unclosed block is looked for first because its slip lies on an earlier line than the one
  // the parser names.
  if (mentions(parser_words, "end-of-file")) {
    if (auto block = unclosed_block(lines)) return *block;
  }
  if (auto slip = account_slip(text, parser_words)) return {line, *slip};
  // A section line never reaches the key checks; line_slip goes before key_value_of so a line with
  // no = or a spaced key is told that first.
  if (opens_with(trimmed(text), "[")) {
    if (auto slip = header_slip(text, parser_words)) return {line, *slip};
  } else if (auto slip = line_slip(text)) {
    return {line, *slip};
  } else if (const auto kv = key_value_of(text)) {
    if (auto slip = value_slip(*kv, parser_words)) return {line, *slip};
  }
  // No common slip fits: the parser's own words, cut to at most parser_words_most_characters, with
  // the column.
  return {line, "the kit is not TOML here, at column " + std::to_string(column) + " (the TOML reader says: " +
                    cut_for_message(parser_words, parser_words_most_characters) + ")"};
}

}  // namespace tools::kit
