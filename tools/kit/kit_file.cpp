// Reading a group's kit with toml++.
#include "tools/kit/kit_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>

#include "base/asset_files.h"
#include "base/font_characters.h"
#include "base/load_result.h"
#include "engine3d/object_loader.h"
#include "shell/group_file.h"
#include "tools/assets/font_check.h"
#include "shell/nfo_check.h"
#include "tools/cli/message_text.h"
#include "tools/files/input_file.h"
#include "tools/image/image_import.h"
#include "tools/kit/kit_keys.h"
#include "tools/kit/kit_syntax.h"
#include "tools/module/module_to_xm.h"
#include "tools/nfo/nfo_text.h"
#include "tools/object/object_import.h"
#include "tools/object/object_report.h"
#include "tools/object/object_view.h"

namespace tools::kit {
namespace {

namespace fs = std::filesystem;
using assets::AssetRecipe;

constexpr std::size_t max_colour_stops = 16;

bool holds_kind(const toml::node& node, KeyKind kind) {
  switch (kind) {
    case KeyKind::text:
    case KeyKind::path: return node.is_string();
    case KeyKind::colours: return node.is_array();
    case KeyKind::shade:
    case KeyKind::number: return node.is_integer();
    case KeyKind::switch_: return node.is_boolean();
  }
  return false;
}

const char* type_words(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "a list";
    case toml::node_type::string: return "text";
    case toml::node_type::integer: return "a whole number";
    case toml::node_type::floating_point: return "a decimal number";
    case toml::node_type::boolean: return "true or false";
    default: return "a date or time";
  }
}

int line_of(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// Says one line of what was done on `progress`, when there is one to say it on.
void say(std::FILE* progress, const std::string& line) {
  if (progress) std::fprintf(progress, "%s\n", line.c_str());
}

bool lies_within(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Whether a kit's file name is absolute on any system: from a root, or from a Windows drive ("C:").
bool is_absolute_name(const std::string& name) {
  const bool drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
  return drive || fs::path(with_forward_slashes(name)).has_root_path();
}

// The escapes TOML reads into control characters between double quotes, as the kit's author typed them.
struct Escape {
  char control;
  const char* typed;
  const char* name;
};
constexpr Escape escapes[] = {{'\t', "\\t", "a tab"},
                              {'\n', "\\n", "a line break"},
                              {'\r', "\\r", "a carriage return"},
                              {'\b', "\\b", "a backspace"},
                              {'\f', "\\f", "a form feed"}};

const Escape* escape_of(char c) {
  const auto found =
      std::find_if(std::begin(escapes), std::end(escapes), [&](const Escape& escape) { return escape.control == c; });
  return found == std::end(escapes) ? nullptr : found;
}

std::string typed_form(char c) {
  if (const Escape* escape = escape_of(c)) return escape->typed;
  char code[8];
  std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(c));
  return code;
}

bool is_control(char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7F; }

// Why a file name holds a control character, or empty: no file name has one, but between double quotes
// TOML reads a backslash and the letter after it as one, so "music\tune.xm" arrives as "music", a tab and
// "une.xm". The name is told as it was typed, with the two ways to write it that keep the backslash.
std::string control_character_problem(const std::string& name) {
  const auto control = std::find_if(name.begin(), name.end(), is_control);
  if (control == name.end()) return {};
  std::string typed;
  for (char c : name) typed += is_control(c) ? typed_form(c) : std::string(1, c);
  const Escape* escape = escape_of(*control);
  const std::string what = escape ? std::string(escape->name) : "a control character";
  return "holds " + what + " where the kit has " + typed_form(*control) +
         ": between double quotes a backslash starts an escape, so \"" + cut_for_message(typed) +
         "\" is not the name it looks like; write " + cut_for_message(with_forward_slashes(typed)) + ", or '" +
         cut_for_message(typed) + "' between single quotes";
}

// A kit key that goes into the group's file, and the group file's key for it.
struct GroupSetting {
  const char* section;
  const char* key;
  const char* group_key;
};

constexpr GroupSetting group_settings[] = {
    {"group", "name", "name"},
    {"group", "file_name", "file_name"},
    {"group", "window", "window"},
    {"nfo_screen", "checking", "nfo_checking"},
    {"nfo_screen", "missing", "nfo_missing"},
    {"nfo_screen", "missing_release", "nfo_missing_release"},
    {"nfo_screen", "missing_key", "nfo_missing_key"},
    {"nfo_screen", "passed", "nfo_passed"},
    {"nfo_screen", "passed_release", "nfo_passed_release"},
    {"nfo_screen", "passed_key", "nfo_passed_key"},
    {"nfo_screen", "failed", "nfo_failed"},
    {"nfo_screen", "failed_release", "nfo_failed_release"},
    {"nfo_screen", "failed_key", "nfo_failed_key"},
    {"layout", "objects_x", "objects_x"},
    {"layout", "objects_y", "objects_y"},
    {"layout", "objects_size", "objects_size"},
    {"layout", "objects_turn", "objects_turn"},
    {"layout", "top_scroll_colours", "top_scroll_colours"},
    {"layout", "bottom_scroll_colours", "bottom_scroll_colours"},
    {"layout", "top_scroll_speed", "top_scroll_speed"},
    {"layout", "bottom_scroll_speed", "bottom_scroll_speed"},
    {"layout", "particles", "particles"},
    {"layout", "blobs", "blobs"},
    {"music", "credit", "music_credit"},
    {"music", "licence", "music_licence"},
};

// Reads one kit into one recipe, checking every key it can: a problem stops only what depends on it (a
// file that cannot be read is not imported), so that a group hears of all its kit's mistakes at once.
class KitReader {
 public:
  KitReader(const toml::table& root, fs::path folder, std::FILE* progress, std::vector<KitProblem>& problems)
      : root_(root), folder_(std::move(folder)), progress_(progress), problems_(problems) {}

  bool read(Kit& kit) {
    AssetRecipe& recipe = kit.recipe;
    check_keys();
    read_group(recipe.group);
    read_fonts(recipe);
    read_logo(recipe);
    read_banner(recipe);
    read_credits(recipe);
    read_blob(recipe);
    read_colours(recipe);
    read_scroll(recipe);
    read_nfo(recipe);
    read_music(recipe);
    read_object(recipe);
    kit.inputs.insert(kit.inputs.end(), inputs_.begin(), inputs_.end());
    return problems_.empty();
  }

 private:
  bool fail(const std::string& key, int line, const std::string& why) {
    problems_.push_back({key, line, why});
    return false;
  }

  // Every section and key the kit does not have, and every value of the wrong kind.
  void check_keys() {
    for (const auto& [section, node] : root_) {
      const std::string name(section.str());
      const toml::table* table = node.as_table();
      if (!is_kit_section(name)) {
        const std::string why = table ? unknown_section_words(name) : key_before_sections_words(name);
        fail(cut_for_message(name), line_of(node), why);
      } else if (!table) {
        fail(name, line_of(node), "must be a table ([" + name + "]), not " + type_words(node));
      } else {
        for (const auto& [key, value] : *table) check_key(name, std::string(key.str()), value);
      }
    }
  }

  void check_key(const std::string& section, const std::string& key, const toml::node& value) {
    const std::string full = cut_for_message(section + "." + key);
    const KnownKey* known = known_key(section, key);
    if (!known) {
      fail(full, line_of(value), unknown_key_words(section, key));
    } else if (!holds_kind(value, known->kind)) {
      fail(full, line_of(value), std::string("must be ") + kind_words(known->kind) + ", not " + type_words(value));
    }
  }

  // The value at section.key. One of the wrong kind is told by check_keys and then counts as left out, so
  // that no reader takes it for what it is not.
  const toml::node* find(const char* section, const char* key) const {
    const toml::table* table = root_[section].as_table();
    const toml::node* node = table ? table->get(key) : nullptr;
    const KnownKey* known = known_key(section, key);
    return node && known && holds_kind(*node, known->kind) ? node : nullptr;
  }

  // The text at section.key, if the kit has it.
  std::optional<std::string> text(const char* section, const char* key) const {
    const toml::node* node = find(section, key);
    if (!node) return std::nullopt;
    return node->value<std::string>();
  }

  std::string full_key(const char* section, const char* key) const { return std::string(section) + "." + key; }
  int line(const char* section, const char* key) const {
    const toml::node* node = find(section, key);
    return node ? line_of(*node) : 0;
  }

  // A picture's lettering at section.key into `into`, checked against the picture; false after a problem.
  bool lettering(const char* section, const char* key, std::string& into,
                 const std::function<std::string(const std::string&)>& problem_of) {
    const auto value = text(section, key);
    if (!value) return true;
    if (const std::string why = problem_of(*value); !why.empty()) return fail(full_key(section, key), line(section, key), why);
    into = *value;
    return true;
  }

  // How the section's picture takes its slot: placement "fit" or "fill", the anchor of a filling picture,
  // and for the logo its grain. Each says how a picture is placed, so each needs the picture.
  bool image_options(const char* section, ImageOptions& options) {
    const std::size_t problems_before = problems_.size();
    for (const char* key : {"placement", "anchor", "texture"}) {
      if (find(section, key) && !find(section, "image")) {
        fail(full_key(section, key), line(section, key),
             std::string("says how ") + section + ".image takes its slot, and there is no " + section + ".image");
      }
    }
    if (const auto placement = text(section, "placement")) {
      if (*placement != "fit" && *placement != "fill") {
        fail(full_key(section, "placement"), line(section, "placement"),
             "must be \"fit\" (the whole picture, on black where it leaves room) or \"fill\" (covering the slot, "
             "cropped)");
      }
      options.scale = *placement == "fill" ? PictureScale::fill : PictureScale::fit;
    }
    if (const auto anchor = text(section, "anchor")) {
      const auto named = picture_anchor_named(*anchor);
      if (named) {
        options.anchor = *named;
      } else {
        fail(full_key(section, "anchor"), line(section, "anchor"), std::string("must be ") + picture_anchor_names);
      }
    }
    if (const auto texture = text(section, "texture")) {
      if (*texture != "auto" && *texture != "on" && *texture != "off") {
        fail(full_key(section, "texture"), line(section, "texture"),
             "must be \"auto\" (a grain for a flat picture), \"on\" or \"off\"");
      }
      options.texture = *texture == "on" ? LogoTexture::on : *texture == "off" ? LogoTexture::off : LogoTexture::automatic;
    }
    return problems_.size() == problems_before;
  }

  // The picture of a slot from the kit's image key, if it has one; `lettering_keys` may not be given too.
  bool picture(const char* section, ImageSlot slot, std::initializer_list<const char*> lettering_keys,
               const std::vector<Rgb888>& gold, std::optional<IndexedImage>& into) {
    ImageOptions options;
    if (!image_options(section, options)) return false;
    const auto path = text(section, "image");
    if (!path) return true;
    for (const char* key : lettering_keys) {
      if (find(section, key)) {
        return fail(full_key(section, "image"), line(section, "image"),
                    std::string("given with ") + section + "." + key + ": the picture replaces the lettering, keep one");
      }
    }
    const auto bytes = file_of(section, "image", picture_input);
    if (!bytes) return false;
    std::string failure;
    const auto imported = import_image(*bytes, cut_for_message(*path), slot, gold, failure, options);
    if (!imported) return fail(full_key(section, "image"), line(section, "image"), failure);
    say(progress_, imported->summary);
    into = imported->picture;
    return true;
  }

  // The bytes of the file named at section.key, found from the kit's folder, at most `limit` of them. A
  // kit is shared between people: building one must read no file of the builder's own, so a file the kit
  // names lies in the kit's folder or below it, also when a symbolic link on the way points elsewhere.
  std::optional<std::vector<std::uint8_t>> file_of(const char* section, const char* key, InputLimit limit) {
    const std::string name = *text(section, key);
    const fs::path path = folder_ / with_forward_slashes(name);
    const std::string shown = cut_for_message(name);
    if (const std::string why = control_character_problem(name); !why.empty()) {
      fail(full_key(section, key), line(section, key), why);
      return std::nullopt;
    }
    if (is_absolute_name(name)) {
      fail(full_key(section, key), line(section, key),
           shown + " is an absolute path; a kit names only files in its own folder or below it");
      return std::nullopt;
    }
    const auto folder = resolved_path(folder_), file = resolved_path(path);
    if (folder && file && !lies_within(*file, *folder)) {
      fail(full_key(section, key), line(section, key),
           shown + " lies outside the kit's folder; a kit names only files in its own folder or below it");
      return std::nullopt;
    }
    std::string failure;
    auto bytes = read_input_file(path.string(), limit, failure);
    // Where the links cannot be followed the read fails too (a loop); a file read all the same is not
    // taken, as where it lies cannot be told.
    if (bytes && !(folder && file)) {
      bytes.reset();
      failure = "cannot tell where " + shown + " lies";
    }
    if (!bytes) {
      fail(full_key(section, key), line(section, key), failure);
      return std::nullopt;
    }
    say(progress_, "read " + shown + " (" + std::to_string(bytes->size()) + " bytes)");
    inputs_.push_back(*file);
    return bytes;
  }

  // The group's name, NFO screen, layout and music credits go into its group file, each value checked by
  // the group file's own reader so that the intro takes what the kit took.
  void read_group(shell::GroupFile& group) {
    for (const GroupSetting& setting : group_settings) {
      const toml::node* node = find(setting.section, setting.key);
      if (!node) continue;
      const std::string full = full_key(setting.section, setting.key);
      const auto value = group_value_text(*node, full);
      if (!value) continue;
      std::string why;
      if (!value->empty() && (value->front() == ' ' || value->back() == ' ')) {
        why = "starts or ends with a space, which the group's file cannot keep";
      } else {
        why = shell::read_group_setting(setting.group_key, *value, group);
      }
      if (!why.empty()) fail(full, line_of(*node), why);
    }
    if (!find("group", "file_name")) group.file_name = shell::file_name_of_group(group.name);
    name_nfo_after_group(group);
    check_nfo_screen_lines_fit(group);
  }

  // A value as the group file writes it: text as it is, a number in digits, a switch yes or no, colours
  // "#rrggbb" one after another. None after a problem.
  std::optional<std::string> group_value_text(const toml::node& node, const std::string& full) {
    if (const auto* text = node.as_string()) return text->get();
    if (const auto* number = node.as_integer()) return std::to_string(number->get());
    if (const auto* on = node.as_boolean()) return std::string(on->get() ? "yes" : "no");
    const toml::array& list = *node.as_array();
    if (list.empty() || list.size() > 2) {
      fail(full, line_of(node), "needs one colour, or two for a gradient from the glyphs' darkest shade to their brightest");
      return std::nullopt;
    }
    std::string words;
    bool taken = true;
    for (const toml::node& item : list) {
      if (!colour_of(item)) {
        fail(full, line_of(item), "each colour is \"#rrggbb\" (six hexadecimal digits)");
        taken = false;
        continue;
      }
      words += (words.empty() ? "" : " ") + *item.value<std::string>();
    }
    if (!taken) return std::nullopt;
    return words;
  }

  // A group with a file name of its own has its NFO under that name in capitals, looked for first; the
  // intro's own names follow, as a folder made before the group's file still has them.
  static void name_nfo_after_group(shell::GroupFile& group) {
    std::string nfo = group.file_name;
    std::transform(nfo.begin(), nfo.end(), nfo.begin(), [](unsigned char c) { return std::toupper(c); });
    nfo += ".NFO";
    std::vector<std::string> names{nfo};
    for (const char* own : base::nfo_file_names) {
      if (own != nfo) names.push_back(own);
    }
    group.nfo_files = names;
  }

  // The intro's own NFO screen lines with a long name in them may run off the screen: such a line is
  // given in full in [nfo_screen], or the name is shorter.
  void check_nfo_screen_lines_fit(const shell::GroupFile& group) {
    std::vector<std::string> lines, keys;
    for (std::size_t index = 0; index < shell::nfo_screen_line_count; ++index) {
      if (group.nfo_screen_lines[index]) continue;
      const std::string text = group.nfo_screen_line(static_cast<shell::NfoScreenLine>(index));
      if (text.size() <= shell::nfo_screen_line_max_characters) continue;
      const std::string key = std::string(shell::nfo_screen_line_keys[index]).substr(4);  // without "nfo_"
      lines.push_back("\"" + text + "\" " + std::to_string(text.size()) + (lines.empty() ? " characters long" : ""));
      keys.push_back("nfo_screen." + key);
    }
    if (lines.empty()) return;
    const std::string more = lines.size() > 1 ? " (and " + joined({lines.begin() + 1, lines.end()}) + ")" : "";
    fail("group.name", line("group", "name"),
         "makes the NFO screen's line " + lines.front() + more + ", and the screen shows " +
             std::to_string(shell::nfo_screen_line_max_characters) + ": give " + joined(keys) +
             " in words of your own, or a shorter name");
  }

  // The group's own fonts, before the lettering that is measured in them.
  void read_fonts(AssetRecipe& recipe) {
    if (const auto font = font_of("lettering")) recipe.logo.font = recipe.banner.font = recipe.credits.font = *font;
    if (const auto font = font_of("scroll")) recipe.scroll_font_file = *font;
  }

  // A font the kit names at fonts.key: checked before the renderer reads it, and holding a glyph for every
  // character of the scroll font's sheet (capitals, digits, the scroll lines' punctuation), which the
  // default lettering uses too. The sheet has no lower case: the intro draws one case.
  std::optional<assets::FontFile> font_of(const char* key) {
    if (!find("fonts", key)) return std::nullopt;
    auto bytes = file_of("fonts", key, font_input);
    if (!bytes) return std::nullopt;
    const std::string name = cut_for_message(*text("fonts", key));
    if (const std::string why = assets::font_fault(*bytes); !why.empty()) {
      fail(full_key("fonts", key), line("fonts", key), name + " " + why);
      return std::nullopt;
    }
    auto font = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    const assets::GlyphRaster raster(font, 24);
    if (!raster.ok()) {
      fail(full_key("fonts", key), line("fonts", key), name + " cannot be read as a font");
      return std::nullopt;
    }
    std::string missing;
    for (const char* row : base::large_font_rows) {
      for (const char* c = row; *c; ++c) {
        const char glyph = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        if (glyph != ' ' && raster.missing_glyph(std::string(1, glyph))) missing += std::string(missing.empty() ? "" : " ") + glyph;
      }
    }
    if (!missing.empty()) {
      fail(full_key("fonts", key), line("fonts", key),
           name + " has no glyph for " + missing + ", which the lettering needs (capitals, digits and . , : ' - + * ? ! / ( ))");
      return std::nullopt;
    }
    say(progress_, name + ": a TrueType font with every glyph the lettering needs");
    return font;
  }

  void read_logo(AssetRecipe& recipe) {
    const assets::FontFile& font = recipe.logo.font;
    lettering("logo", "lettering", recipe.logo.lettering,
              [&font](const std::string& t) { return assets::logo_lettering_problem(t, false, font); });
    lettering("logo", "tagline", recipe.logo.tagline,
              [&font](const std::string& t) { return assets::logo_lettering_problem(t, true, font); });
    picture("logo", ImageSlot::logo, {"lettering", "tagline"}, {}, recipe.logo_picture);
  }

  void read_banner(AssetRecipe& recipe) {
    const assets::FontFile& font = recipe.banner.font;
    lettering("banner", "lettering", recipe.banner.lettering,
              [&font](const std::string& t) { return assets::banner_lettering_problem(t, false, font); });
    lettering("banner", "subtitle", recipe.banner.subtitle,
              [&font](const std::string& t) { return assets::banner_lettering_problem(t, true, font); });
    picture("banner", ImageSlot::banner, {"lettering", "subtitle"}, {}, recipe.banner_picture);
  }

  // The gold is read before the strip, since an imported strip carries the gold rule too.
  void read_credits(AssetRecipe& recipe) {
    colour_list("gold", recipe.credits.gold, false);
    const assets::FontFile& font = recipe.credits.font;
    lettering("credits", "text", recipe.credits.text,
              [&font](const std::string& t) { return assets::credits_text_problem(t, font); });
    picture("credits", ImageSlot::credits, {"text"}, recipe.credits.gold, recipe.credits_picture);
  }

  void read_blob(AssetRecipe& recipe) { picture("blob", ImageSlot::blob, {}, {}, recipe.blob_picture); }

  // A colour list at colours.key into `into`: two to sixteen "#rrggbb" stops, each at least as bright as
  // the one before when `rising`. Each colour that is not is a problem of its own.
  void colour_list(const char* key, std::vector<Rgb888>& into, bool rising) {
    const toml::node* node = find("colours", key);
    if (!node) return;
    const toml::array& list = *node->as_array();
    const std::string full = full_key("colours", key);
    bool taken = list.size() >= 2 && list.size() <= max_colour_stops;
    if (!taken) fail(full, line_of(*node), "needs from 2 to " + std::to_string(max_colour_stops) + " colours");
    std::vector<Rgb888> stops;
    for (const toml::node& item : list) {
      const auto colour = colour_of(item);
      if (!colour) {
        fail(full, line_of(item), "each colour is \"#rrggbb\" (six hexadecimal digits)");
        taken = false;
        continue;
      }
      if (rising && !stops.empty() && brightness(*colour) < brightness(stops.back())) {
        fail(full, line_of(item),
             "each colour must be at least as bright (red + green + blue) as the one before: the lit logo reads the "
             "relief from the palette's brightness");
        taken = false;
      }
      stops.push_back(*colour);
    }
    if (taken) into = stops;
  }

  static int brightness(Rgb888 c) { return c.r + c.g + c.b; }

  static std::optional<Rgb888> colour_of(const toml::node& item) {
    const auto text = item.value<std::string>();
    if (!text || text->size() != 7 || (*text)[0] != '#') return std::nullopt;
    for (std::size_t i = 1; i < 7; ++i) {
      if (!std::isxdigit(static_cast<unsigned char>((*text)[i]))) return std::nullopt;
    }
    const unsigned long value = std::stoul(text->substr(1), nullptr, 16);
    return Rgb888{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value)};
  }

  void shade(const char* key, int& into) {
    const toml::node* node = find("colours", key);
    if (!node) return;
    const std::int64_t value = node->as_integer()->get();
    if (value < 1 || value > 15) {
      fail(full_key("colours", key), line_of(*node), "must be from 1 to 15");
      return;
    }
    into = static_cast<int>(value);
  }

  void read_colours(AssetRecipe& recipe) {
    colour_list("logo", recipe.logo.colours, true);
    colour_list("chrome", recipe.banner.chrome, false);
    colour_list("credits", recipe.credits.chrome, false);
    shade("scroll_font_top", recipe.scroll_font.top);
    shade("scroll_font_foot", recipe.scroll_font.foot);
  }

  void scroll_line(const char* key, std::string& into) {
    const auto value = text("scroll", key);
    if (!value) return;
    if (const std::string why = assets::scroll_text_problem(*value); !why.empty()) {
      fail(full_key("scroll", key), line("scroll", key), why);
      return;
    }
    into = *value;
  }

  void read_scroll(AssetRecipe& recipe) {
    scroll_line("greetings", recipe.greetings);
    scroll_line("credits", recipe.credits_line);
  }

  // The encoding nfo.encoding names, automatic when it is left out; none after a problem.
  std::optional<NfoEncoding> nfo_encoding() {
    const auto name = text("nfo", "encoding");
    if (!name) return NfoEncoding::automatic;
    const auto encoding = nfo_encoding_named(*name);
    if (!encoding) {
      const std::vector<std::string> names(std::begin(nfo_encoding_names), std::end(nfo_encoding_names));
      const std::vector<std::string> near = nearest_names(*name, names);
      fail("nfo.encoding", line("nfo", "encoding"),
           quoted_for_message(*name) + " is no encoding the kit knows" +
               (near.empty() ? ": " + joined(names) : "; did you mean " + near.front() + "?"));
    }
    return encoding;
  }

  void read_nfo(AssetRecipe& recipe) {
    const bool inline_text = find("nfo", "text") != nullptr;
    const bool from_file = find("nfo", "file") != nullptr;
    const auto encoding = nfo_encoding();
    if (inline_text && find("nfo", "encoding")) {
      fail("nfo.encoding", line("nfo", "encoding"),
           "says how nfo.file is written; text in the kit is UTF-8, as the whole kit is");
    }
    if (inline_text && from_file) {
      fail("nfo.file", line("nfo", "file"), "given with nfo.text: keep one");
      return;
    }
    if (!inline_text && !from_file) return;
    const char* key = inline_text ? "text" : "file";
    NfoText nfo;
    if (inline_text) {
      nfo = nfo_text_of_utf8(*text("nfo", "text"));
    } else {
      const auto bytes = file_of("nfo", "file", nfo_text_input);
      if (!bytes || !encoding) return;
      nfo = nfo_text_of_file(*bytes, *encoding);
      say_how_nfo_is_read(*encoding, nfo.read_as);
    }
    for (const NfoTextProblem& problem : nfo.problems) {
      fail(full_key("nfo", key), line("nfo", key),
           nfo_text_problem_words(problem, nfo.read_as) + other_encoding_hint(problem, nfo.read_as));
    }
    if (nfo.problems_unlisted > 0) {
      fail(full_key("nfo", key), line("nfo", key), unlisted_problems_words(nfo.problems_unlisted));
    }
    if (!nfo.problems.empty()) return;
    if (nfo.bytes.size() + shell::nfo_trailer_size > static_cast<std::size_t>(shell::nfo_max_bytes)) {
      fail(full_key("nfo", key), line("nfo", key), "is over 1 MiB, and the intro fails such an NFO unread");
      return;
    }
    recipe.nfo_text = std::move(nfo.bytes);
  }

  // A file taken as code page 437 because it is not UTF-8 is said so, since a Windows-1252 file is not
  // UTF-8 either and would pass for code page 437 with other letters.
  void say_how_nfo_is_read(NfoEncoding asked, NfoEncoding read_as) {
    const std::string name = cut_for_message(*text("nfo", "file"));
    if (read_as != NfoEncoding::cp437) {
      const char* encoding = read_as == NfoEncoding::utf8 ? "UTF-8" : "Windows-1252";
      say(progress_, name + ": " + encoding + ", written in code page 437");
    } else if (asked == NfoEncoding::automatic) {
      say(progress_, name + ": not UTF-8, so code page 437 as NFO files are, taken byte for byte "
                            "(encoding = \"cp1252\" reads a Windows-1252 file)");
    } else {
      say(progress_, name + ": code page 437, taken byte for byte");
    }
  }

  // A byte that is not of the encoding the file was read in hints at another encoding.
  static std::string other_encoding_hint(const NfoTextProblem& problem, NfoEncoding read_as) {
    if (problem.character != 0) return "";
    if (read_as == NfoEncoding::cp1252) {
      return "; a code page 437 file is read with encoding = \"cp437\" or with no encoding";
    }
    return "; a file in code page 437 or Windows-1252 is read with encoding = \"cp437\" or \"cp1252\"";
  }

  bool read_music(AssetRecipe& recipe) {
    if (!find("music", "file")) return true;
    auto bytes = file_of("music", "file", module_input);
    if (!bytes) return false;
    // A MOD, S3M or IT becomes an XM here, loaded as the intro loads it: a module the intro refuses would
    // leave the intro silent.
    tracker::ModuleImport imported = tracker::import_module(*bytes);
    if (!imported.module) return fail("music.file", line("music", "file"), imported.refusal);
    const std::string name = cut_for_message(*text("music", "file"));
    for (const std::string& said : tracker::import_summary(*imported.module)) say(progress_, name + ": " + said);
    say(progress_, name + ": loads as the intro loads it");
    recipe.music = std::move(imported.module->xm);
    return true;
  }

  static bool ends_with(std::string name, const char* suffix) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string s(suffix);
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  }

  bool read_object(AssetRecipe& recipe) {
    if (!find("object", "file")) return true;
    const std::string file = *text("object", "file");
    const std::string name = cut_for_message(file);
    if (!ends_with(file, ".obj") && !ends_with(file, ".3d")) {
      return fail("object.file", line("object", "file"), "must name a Wavefront model (.obj) or an object file (.3d)");
    }
    const bool wavefront = ends_with(file, ".obj");
    const auto bytes = file_of("object", "file", wavefront ? obj_model_input : object_file_input);
    if (!bytes) return false;
    const std::string content(bytes->begin(), bytes->end());
    const bool taken = wavefront ? obj_model(name, content, recipe) : object_file(name, content, recipe);
    return taken && shown_by_intro(name, *recipe.object_text);
  }

  // An object the intro's camera shows nothing of (a speck, a clipped close-up, off the frame) is refused.
  bool shown_by_intro(const std::string& name, const std::string& object_text) {
    const std::string unseen = unseen_object_text(object_text);
    return unseen.empty() || fail("object.file", line("object", "file"), name + ": " + unseen);
  }

  bool obj_model(const std::string& name, const std::string& content, AssetRecipe& recipe) {
    std::vector<std::string> report;
    const toml::node* close_holes = find("object", "close_holes");
    const ObjectImportOptions options{close_holes && close_holes->as_boolean()->get()};
    auto imported = import_object(content, name, report, options);
    if (!imported) {
      std::string why;
      for (std::size_t i = 0; i < report.size(); ++i) why += (i ? "; " : "") + report[i];
      return fail("object.file", line("object", "file"), why);
    }
    for (const std::string& said : report) say(progress_, said);
    recipe.object_text = std::move(*imported);
    return true;
  }

  // An object file is taken as it is, once the intro's parser and the obj check pass it.
  bool object_file(const std::string& name, const std::string& content, AssetRecipe& recipe) {
    auto object = std::make_unique<engine3d::Object3D>();
    const base::LoadResult parsed = engine3d::parse_object(content, *object);
    if (!parsed.loaded()) return fail("object.file", line("object", "file"), name + ": " + parsed.reason);
    const ObjectReport report = inspect_object(*object);
    if (!report.draws_right()) {
      return fail("object.file", line("object", "file"),
                  name + " has faces inside out or with no area (zarn-tool obj check " + name + " says where)");
    }
    if (!report.is_surface()) {
      say(progress_, name + ": warning: " + flaws_text(report) + "; the intro shows the holes (zarn-tool obj check " +
                         name + " says more)");
    }
    recipe.object_text = content;
    return true;
  }

  const toml::table& root_;
  fs::path folder_;
  std::FILE* progress_;
  std::vector<KitProblem>& problems_;
  std::vector<fs::path> inputs_;  // every file read so far, with its links followed
};

}  // namespace

std::string problem_line(const fs::path& kit, const KitProblem& problem) {
  std::string line = cut_for_message(kit.string());
  if (problem.line > 0) line += " line " + std::to_string(problem.line);
  return line + ", " + problem.key + ": " + problem.why;
}

std::optional<Kit> read_kit_text(std::string_view text, const fs::path& path, std::FILE* progress,
                                 std::vector<KitProblem>& problems) {
  problems.clear();
  toml::table root;
  try {
    root = toml::parse(text, path.string());
  } catch (const toml::parse_error& error) {
    const toml::source_position where = error.source().begin;
    const SyntaxSlip slip =
        syntax_slip(text, static_cast<int>(where.line), static_cast<int>(where.column), error.description());
    problems.push_back({"TOML", slip.line, slip.why});
    return std::nullopt;
  }
  Kit kit;
  KitReader reader(root, path.parent_path(), progress, problems);
  const bool read = reader.read(kit);
  // The readers go section by section in the recipe's order; the group reads its kit top to bottom.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const KitProblem& a, const KitProblem& b) { return a.line < b.line; });
  if (!read) return std::nullopt;
  return kit;
}

std::optional<Kit> read_kit(const fs::path& path, std::FILE* progress, std::vector<KitProblem>& problems) {
  problems.clear();
  std::string failure;
  const auto bytes = read_input_file(path.string(), kit_file_input, failure);
  const auto canonical = resolved_path(path);
  if (!bytes || !canonical) {
    problems.push_back({"kit", 0, bytes ? "cannot tell where " + cut_for_message(path.string()) + " lies" : failure});
    return std::nullopt;
  }
  say(progress, "read " + cut_for_message(path.string()) + " (" + std::to_string(bytes->size()) + " bytes)");
  auto kit = read_kit_text(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path,
                           progress, problems);
  if (kit) kit->inputs.insert(kit->inputs.begin(), *canonical);
  return kit;
}

}  // namespace tools::kit
