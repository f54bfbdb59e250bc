// Reading the group's file.
#include "shell/group_file.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <set>

#include "base/font_characters.h"
#include "base/regular_file.h"

namespace shell {

// Index i of this table, of own_nfo_screen_lines and of GroupFile::nfo_screen_lines is the same
// screen line; key_readers pairs each key with its index.
const std::array<const char*, nfo_screen_line_count> nfo_screen_line_keys = {
    "nfo_checking",       "nfo_missing", "nfo_missing_release", "nfo_missing_key",    "nfo_passed",
    "nfo_passed_release", "nfo_passed_key", "nfo_failed",       "nfo_failed_release", "nfo_failed_key"};

namespace {

// ZARN's own lines; the group's name takes the place of every "ZARN".
constexpr std::array<const char*, nfo_screen_line_count> own_nfo_screen_lines = {
    "Checking ZARN NFO...",
    "Unable to locate any ZARN NFO file!",
    "This release is NOT an official ZARN release or was modified by 3rd party!",
    "Press -ESCAPE- to exit!",
    "CRC Check passed!",
    "This release is an official ZARN release!",
    "Press -SPACE- to continue!",
    "CRC Check failed!",
    "This release is NOT an official ZARN release or was modified by 3rd party!",
    "Press -ESCAPE- to continue!"};

// Compared against the whole file name only, so "con" is refused while "console" passes.
constexpr std::array<const char*, 22> windows_device_names = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

// Only space and tab: a line's '\r' is already gone in split_keeping_blanks.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Whether the bytes are UTF-8 with no control character but the tab: the file is text a person wrote.
bool is_plain_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
      ++i;
      continue;
    }
    // The lead byte gives the sequence length: C2 to DF two, E0 to EF three, F0 to F4 four; 80 to
    // C1 give 0, and F5 to FF fall into the three-byte case but are refused by the next line.
    const std::size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 && byte < 0xE0 ? 2 : 0;
    if (length == 0 || byte > 0xF4 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      // Each byte after the lead must have the form 10xxxxxx; a sequence cut off by the end of the
      // text is refused by the line above.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::string quoted_character(char c) {
  // Printable characters other than the space are shown quoted; anything else as hex, so a space
  // reads "byte 0x20".
  if (c > ' ' && c <= '~') return std::string("'") + c + "'";
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
  return std::string("byte ") + code;
}

// Why a text the NFO screen shows cannot be drawn or does not fit (empty when it can and does).
std::string nfo_screen_text_problem(std::string_view text, std::size_t most_characters) {
  // The length counts bytes, so a character of several UTF-8 bytes uses more than one of the
  // allowed characters.
  if (text.size() > most_characters) {
    return "is " + std::to_string(text.size()) + " characters long; the NFO screen shows " +
           std::to_string(most_characters);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!base::small_font_draws(text[i])) {
      // The column counts bytes from 1.
      return "holds " + quoted_character(text[i]) + " at column " + std::to_string(i + 1) +
             ", which the NFO screen's font cannot draw (it has letters, digits, spaces and : ; / - ( ) . , ? ! \" ' # +)";
    }
  }
  return {};
}

std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12px" and " 12" give nothing, as does a value out of int's
  // range; a leading '-' is read, a '+' is not.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<base::Rgb888> colour_of(std::string_view text) {
  // Exactly '#' and six hex digits: "#FF8000" gives 0xFF8000, split into 255, 128 and 0.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
  if (error != std::errc() || end != text.data() + 7) return std::nullopt;
  return base::Rgb888{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value)};
}

// Always at least one part, empty pieces kept: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(trimmed(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// One key's reader: takes the value into the group, or says why it cannot.
using ValueReader = std::function<std::string(std::string_view value, GroupFile& group)>;

std::string read_name(std::string_view value, GroupFile& group) {
  // The name stands in for "ZARN" in nfo_screen_line, so it must meet the same drawing rules as
  // the NFO lines.
  if (value.empty()) return "is empty";
  if (std::string why = nfo_screen_text_problem(value, group_name_max_characters); !why.empty()) return why;
  group.name = value;
  return {};
}

std::string read_file_name(std::string_view value, GroupFile& group) {
  if (std::string why = group_file_name_problem(value); !why.empty()) return why;
  group.file_name = value;
  return {};
}

std::string nfo_file_name_problem(std::string_view name) {
  // An empty name comes from a list such as "a,,b", a trailing comma or an empty value.
  if (name.empty()) return "names an empty file name";
  if (name.size() > group_nfo_file_name_max_characters) {
    return "names a file of " + std::to_string(name.size()) + " characters; at most " +
           std::to_string(group_nfo_file_name_max_characters);
  }
  if (name.front() == '.') return "names a file starting with '.'";
  for (char c : name) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
    if (!safe) return "names a file with " + quoted_character(c) + "; NFO file names hold letters, digits, - _ and .";
  }
  return {};
}

std::string read_nfo_files(std::string_view value, GroupFile& group) {
  const std::vector<std::string_view> names = split(value, ',');
  if (names.size() > group_nfo_files_max) {
    return "names " + std::to_string(names.size()) + " files; at most " + std::to_string(group_nfo_files_max);
  }
  for (std::string_view name : names) {
    if (std::string why = nfo_file_name_problem(name); !why.empty()) return why;
  }
  // Stored only after every name passes, so a refused list leaves the group's earlier list in
  // place.
  group.nfo_files.assign(names.begin(), names.end());
  return {};
}

ValueReader nfo_screen_line_reader(std::size_t line) {
  // Unlike the name, an empty value is accepted; it is stored and then shown instead of ZARN's own
  // line.
  return [line](std::string_view value, GroupFile& group) {
    if (std::string why = nfo_screen_text_problem(value, nfo_screen_line_max_characters); !why.empty()) return why;
    group.nfo_screen_lines[line] = std::string(value);
    return std::string();
  };
}

// A pointer to member lets one reader serve several int fields; both bounds are inclusive.
ValueReader layout_number(int IntroLayout::*field, int lowest, int highest) {
  return [=](std::string_view value, GroupFile& group) {
    const auto number = whole_number(value);
    if (!number || *number < lowest || *number > highest) {
      return "must be a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    }
    group.layout.*field = *number;
    return std::string();
  };
}

ValueReader screen_coordinate(std::optional<int> IntroLayout::*field, int highest) {
  return [=](std::string_view value, GroupFile& group) {
    const auto number = whole_number(value);
    if (!number || *number < 0 || *number > highest) {
      return "must be a whole number of pixels from 0 to " + std::to_string(highest);
    }
    group.layout.*field = *number;
    return std::string();
  };
}

ValueReader scroll_colours(std::optional<ScrollColours> IntroLayout::*field) {
  return [=](std::string_view value, GroupFile& group) {
    std::vector<std::string_view> words;
    // Runs of spaces leave empty words, dropped here; a tab between two colours does not split
    // them, so that word fails colour_of.
    for (std::string_view word : split(value, ' ')) {
      if (!word.empty()) words.push_back(word);
    }
    std::vector<base::Rgb888> colours;
    for (std::string_view word : words) {
      if (const auto colour = colour_of(word)) colours.push_back(*colour);
    }
    // A word colour_of refuses makes the counts differ, so every word must be a colour.
    if (colours.empty() || colours.size() > 2 || colours.size() != words.size()) {
      return std::string("must be one colour \"#rrggbb\", or two for a gradient: \"#rrggbb #rrggbb\"");
    }
    // With one colour, the gradient runs from a default Rgb888 to that colour.
    group.layout.*field = colours.size() == 1 ? ScrollColours{{}, colours[0]} : ScrollColours{colours[0], colours[1]};
    return std::string();
  };
}

std::string yes_or_no(std::string_view value, bool& into) {
  // Exact, lowercase match: "Yes" is refused.
  if (value != "yes" && value != "no") return "must be yes or no";
  into = value == "yes";
  return {};
}

ValueReader credit(std::optional<std::string> GroupFile::*field) {
  return [=](std::string_view value, GroupFile& group) {
    // Measured in bytes with no font check, unlike the NFO texts; read has already required plain
    // UTF-8 lines.
    if (value.size() > group_credit_max_bytes) {
      return "is " + std::to_string(value.size()) + " bytes long; at most " + std::to_string(group_credit_max_bytes);
    }
    group.*field = std::string(value);
    return std::string();
  };
}

struct KeyReader {
  std::string key;
  ValueReader read;
};

// Every key of a version-1 file.
std::vector<KeyReader> key_readers() {
  // Keys are matched exactly, case included.
  std::vector<KeyReader> readers = {
      {"name", read_name},
      {"file_name", read_file_name},
      {"nfo_files", read_nfo_files},
      {"objects_x", screen_coordinate(&IntroLayout::objects_x, 639)},
      {"objects_y", screen_coordinate(&IntroLayout::objects_y, 479)},
      {"objects_size", layout_number(&IntroLayout::objects_size, 10, 400)},
      {"objects_turn", layout_number(&IntroLayout::objects_turn, 0, 1000)},
      {"top_scroll_colours", scroll_colours(&IntroLayout::top_scroll_colours)},
      {"bottom_scroll_colours", scroll_colours(&IntroLayout::bottom_scroll_colours)},
      {"top_scroll_speed", layout_number(&IntroLayout::top_scroll_step, 1, 16)},
      {"bottom_scroll_speed", layout_number(&IntroLayout::bottom_scroll_step, 1, 16)},
      {"particles", [](std::string_view v, GroupFile& g) { return yes_or_no(v, g.layout.particles); }},
      {"blobs", [](std::string_view v, GroupFile& g) { return yes_or_no(v, g.layout.blobs); }},
      {"window", [](std::string_view v, GroupFile& g) { return yes_or_no(v, g.start_in_window); }},
      {"music_credit", credit(&GroupFile::music_credit)},
      {"music_licence", credit(&GroupFile::music_licence)},
  };
  for (std::size_t line = 0; line < nfo_screen_line_count; ++line) {
    readers.push_back({nfo_screen_line_keys[line], nfo_screen_line_reader(line)});
  }
  return readers;
}

// Reads the text line by line; the first problem sets the whole file aside.
class GroupTextReader {
 public:
  explicit GroupTextReader(std::string_view name) : name_(name) {}

  GroupFileRead read(std::string_view text) {
    GroupFile group;
    const std::string_view bom = "\xEF\xBB\xBF";  // as Notepad may start a UTF-8 file
    // At most one mark, and only at the very start.
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    int number = 0;
    // Every line is counted, blank and comment lines too, so the numbers in messages match those
    // of an editor.
    for (std::string_view line : split_lines(text)) {
      ++number;
      // Checked before trimming or comment detection: a control character even in a comment sets
      // the file aside.
      if (!is_plain_utf8(line)) return set_aside(number, "", "is not plain UTF-8 text");
      const std::string_view content = trimmed(line);
      // '#' marks a comment only as the first character after leading blanks; later on a line it
      // belongs to the value, as in a colour.
      if (content.empty() || content.front() == '#') continue;
      // The message already carries the file name and line number from set_aside.
      if (std::string why = read_setting(content, number, group); !why.empty()) return {GroupFile{}, why};
    }
    // A file with no setting at all is the intro's own group, as no file is.
    if (format_ == 0) return {};
    // Without a file_name key the name is derived from the group's name, or from the group's
    // default name when no name key was given.
    if (!seen_.contains("file_name")) group.file_name = file_name_of_group(group.name);
    return {std::move(group), {}};
  }

 private:
  static std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines = split_keeping_blanks(text);
    // A final newline leaves one empty last piece, dropped here; "a\n\n" gives "a" and "".
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the last line's end
    return lines;
  }

  static std::vector<std::string_view> split_keeping_blanks(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
      const std::size_t at = text.find('\n');
      std::string_view line = text.substr(0, at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
      if (at == std::string_view::npos) return lines;
      text.remove_prefix(at + 1);
    }
  }

  // Inside read_setting only the message is kept; read discards the half-filled group and returns
  // an empty one with it.
  GroupFileRead set_aside(int line, std::string_view key, const std::string& why) const {
    std::string words = std::string(name_) + " line " + std::to_string(line) + ": ";
    if (!key.empty()) words += std::string(key) + ": ";
    return {GroupFile{}, words + why};
  }

  std::string read_setting(std::string_view content, int number, GroupFile& group) {
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return set_aside(number, "", "is not a setting \"key = value\"").problem;
    const std::string_view key = trimmed(content.substr(0, equals));
    const std::string_view value = trimmed(content.substr(equals + 1));
    // Keys in messages are cut to 40 bytes so an overlong key cannot swell the message.
    const std::string shown_key(key.substr(0, 40));
    // The first setting, after any blank or comment lines, must be the format; "format" never
    // enters seen_, so a second format line is read as an ordinary key.
    if (format_ == 0) return read_format(key, value, number);
    // The duplicate check runs before the key is looked up, so an unknown key given twice is
    // reported as given twice.
    if (!seen_.insert(std::string(key)).second) return set_aside(number, shown_key, "is given twice").problem;
    for (const KeyReader& reader : readers_) {
      if (reader.key != key) continue;
      const std::string why = reader.read(value, group);
      return why.empty() ? why : set_aside(number, shown_key, why).problem;
    }
    // A later version's key: this program has nothing to do with it.
    if (format_ > group_format_version) return {};
    return set_aside(number, shown_key, "is not a key of a group file").problem;
  }

  std::string read_format(std::string_view key, std::string_view value, int number) {
    if (key != "format") {
      return set_aside(number, "", "the first setting must be \"format = " + std::to_string(group_format_version) + "\"")
          .problem;
    }
    const auto version = whole_number(value);
    // Any version from 1 is accepted; for versions above group_format_version, unknown keys are
    // skipped further on.
    if (!version || *version < 1) return set_aside(number, "format", "must be a whole number from 1").problem;
    format_ = *version;
    return {};
  }

  std::string_view name_;
  int format_ = 0;  // 0 until the format line is read
  std::set<std::string> seen_;
  const std::vector<KeyReader> readers_ = key_readers();
};

}  // namespace

GroupFile group;

// Example: with name "ACME", the first line reads "Checking ACME NFO...". The search resumes after
// the inserted name, so a name that itself holds "ZARN" is not replaced again.
std::string GroupFile::nfo_screen_line(NfoScreenLine line) const {
  const auto index = static_cast<std::size_t>(line);
  if (nfo_screen_lines[index]) return *nfo_screen_lines[index];
  std::string text = own_nfo_screen_lines[index];
  const std::string own_name = "ZARN";
  for (std::size_t at = text.find(own_name); at != std::string::npos; at = text.find(own_name, at + name.size())) {
    text.replace(at, own_name.size(), name);
  }
  return text;
}

GroupFileRead read_group_bytes(std::span<const std::uint8_t> bytes, std::string_view name) {
  // Checked here as well because bytes may come from somewhere other than read_group_file, which
  // limits the size itself.
  if (bytes.size() > group_file_max_bytes) {
    return {GroupFile{}, std::string(name) + ": is " + std::to_string(bytes.size()) + " bytes long; a group file holds at most " +
                             std::to_string(group_file_max_bytes)};
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return GroupTextReader(name).read(text);
}

std::string read_group_setting(std::string_view key, std::string_view value, GroupFile& group) {
  // One setting with no file around it: no format line, no duplicate check and no line prefix on
  // the message. The table is built once, on the first call.
  if (!is_plain_utf8(value)) return "is not one line of plain UTF-8 text";
  static const std::vector<KeyReader> readers = key_readers();
  for (const KeyReader& reader : readers) {
    if (reader.key == key) return reader.read(value, group);
  }
  return "is not a key of a group file";
}

GroupFileRead read_group_file(const char* path) {
  std::vector<std::uint8_t> bytes;
  switch (base::read_regular_file(path, group_file_max_bytes, bytes)) {
    // A file that cannot be opened gives an empty read with no problem, as a file with no settings
    // does.
    case base::FileRead::cannot_open: return {};
    case base::FileRead::too_large:
      return {GroupFile{}, std::string(path) + ": is over " + std::to_string(group_file_max_bytes) +
                               " bytes long, more than a group file holds"};
    case base::FileRead::cannot_read: return {GroupFile{}, std::string(path) + ": cannot be read"};
    case base::FileRead::read: break;
  }
  return read_group_bytes(bytes, path);
}

std::string file_name_of_group(std::string_view name) {
  std::string file_name;
  bool gap = false;
  for (char c : name) {
    // ASCII-only lowercasing; bytes from 0x80 on count as gaps.
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      // Each run of other characters becomes a single '-', and leading runs are dropped: "The Best
      // Crew!" gives "the-best-crew".
      if (gap && !file_name.empty()) file_name += '-';
      file_name += lower;
      gap = false;
    } else {
      gap = true;
    }
  }
  // The cut may end on '-', which the next line removes.
  file_name = file_name.substr(0, group_file_name_max_characters);
  while (!file_name.empty() && file_name.back() == '-') file_name.pop_back();
  // A name with no letter or digit, such as "!!!", or one giving a device name, such as "Con",
  // falls back to "zarn".
  if (file_name.empty() || !group_file_name_problem(file_name).empty()) return "zarn";
  return file_name;
}

std::string group_file_name_problem(std::string_view file_name) {
  if (file_name.empty()) return "is empty";
  if (file_name.size() > group_file_name_max_characters) {
    return "is " + std::to_string(file_name.size()) + " characters long; at most " +
           std::to_string(group_file_name_max_characters);
  }
  for (char c : file_name) {
    // Lowercase only: capitals are refused here, although file_name_of_group lowers them.
    const bool safe = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!safe) return "holds " + quoted_character(c) + "; a file name safe on every system holds a-z, 0-9, - and _";
  }
  if (file_name.front() == '-' || file_name.front() == '_') return "must start with a letter or a digit";
  const std::string lower(file_name);
  // Exact match against the whole name, as in "nul".
  if (std::find(windows_device_names.begin(), windows_device_names.end(), lower) != windows_device_names.end()) {
    return "is the name of a Windows device";
  }
  return {};
}

}  // namespace shell
