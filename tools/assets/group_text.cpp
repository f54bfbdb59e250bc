// Writing the group's file.
#include "tools/assets/group_text.h"

#include <cstdio>
#include <optional>

#include "tools/cli/message_text.h"

namespace tools::assets {
namespace {

// Formats the colour as "#rrggbb" in lower-case hex, so {255, 128, 0} gives "#ff8000"; the buffer
// of 8 holds the hash, six digits and the terminator.
std::string colour_words(base::Rgb888 c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
  return hex;
}


// Builds the file's text line by line, in the order its methods are called, always after the
// header and format line held in text_.
class GroupTextWriter {
 public:
  void setting(const char* key, const std::string& value) { text_ += std::string(key) + " = " + value + "\n"; }

  template <typename Value>
  void changed(const char* key, const Value& value, const Value& own, std::string (*words)(const Value&)) {
    if (value != own) setting(key, words(value));
  }

  // Keys without a default to compare against appear only when a value is present; an empty
  // optional writes nothing.
  void optional(const char* key, const std::optional<std::string>& value) {
    if (value) setting(key, *value);
  }

  std::string text() const { return text_; }

 private:
  // The format line comes before any setting, so every file this writer makes starts with its
  // format version.
  std::string text_ =
      "# The group's name and layout for the intro, made by zarn-tool kit build. README.md says what each\n"
      "# key does; a key left out keeps the intro's own value.\n"
      "format = " + std::to_string(shell::group_format_version) + "\n";
};

std::string number_words(const int& n) { return std::to_string(n); }
std::string yes_no(const bool& on) { return on ? "yes" : "no"; }
std::string text_words(const std::string& text) { return text; }
std::string names_words(const std::vector<std::string>& names) { return joined(names); }
std::string coordinate_words(const std::optional<int>& n) { return std::to_string(*n); }
std::string scroll_words(const std::optional<shell::ScrollColours>& c) { return scroll_colour_text(*c); }

}  // namespace

// A default-constructed `from` is written as the one `to` colour. Otherwise both are written: from
// {16, 0, 32} to {255, 255, 255} gives "#100020 #ffffff" with the default separator.
std::string scroll_colour_text(const shell::ScrollColours& colours, const char* between) {
  if (colours.from == base::Rgb888{}) return colour_words(colours.to);
  return colour_words(colours.from) + between + colour_words(colours.to);
}

std::string group_file_text(const shell::GroupFile& group) {
  // A default-constructed GroupFile supplies the values the intro has itself; only what differs
  // from them is written.
  const shell::GroupFile own;
  const shell::IntroLayout& layout = group.layout;
  const shell::IntroLayout& own_layout = own.layout;
  GroupTextWriter out;
  out.changed("name", group.name, own.name, text_words);
  // The file name is compared with the one derived from the group's name, not with the default's,
  // so a name that matches its derivation is left out.
  out.changed("file_name", group.file_name, shell::file_name_of_group(group.name), text_words);
  out.changed("nfo_files", group.nfo_files, own.nfo_files, names_words);
  // Each NFO screen line is written under its own key, and only when the group sets it.
  for (std::size_t line = 0; line < shell::nfo_screen_line_count; ++line) {
    out.optional(shell::nfo_screen_line_keys[line], group.nfo_screen_lines[line]);
  }
  out.changed("objects_x", layout.objects_x, own_layout.objects_x, coordinate_words);
  out.changed("objects_y", layout.objects_y, own_layout.objects_y, coordinate_words);
  out.changed("objects_size", layout.objects_size, own_layout.objects_size, number_words);
  out.changed("objects_turn", layout.objects_turn, own_layout.objects_turn, number_words);
  out.changed("top_scroll_colours", layout.top_scroll_colours, own_layout.top_scroll_colours, scroll_words);
  out.changed("bottom_scroll_colours", layout.bottom_scroll_colours, own_layout.bottom_scroll_colours, scroll_words);
  // The file's key is "..._speed" while the field is "..._step"; the key must stay as the reader
  // expects it.
  out.changed("top_scroll_speed", layout.top_scroll_step, own_layout.top_scroll_step, number_words);
  out.changed("bottom_scroll_speed", layout.bottom_scroll_step, own_layout.bottom_scroll_step, number_words);
  out.changed("particles", layout.particles, own_layout.particles, yes_no);
  out.changed("blobs", layout.blobs, own_layout.blobs, yes_no);
  out.changed("window", group.start_in_window, own.start_in_window, yes_no);
  out.optional("music_credit", group.music_credit);
  out.optional("music_licence", group.music_licence);
  return out.text();
}

}  // namespace tools::assets
