// The kit's keys.
#include "tools/kit/kit_keys.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "tools/cli/message_text.h"

namespace tools::kit {
namespace {

// Every key a kit may hold, section by section in the order `kit new` writes them. Anything else is a
// mistake the group wants to hear about: a misspelt key would otherwise leave the default in place
// without a word.
constexpr KnownKey keys[] = {
    {"group", "name", KeyKind::text},
    {"group", "file_name", KeyKind::text},
    {"group", "window", KeyKind::switch_},
    {"nfo_screen", "checking", KeyKind::text},
    {"nfo_screen", "missing", KeyKind::text},
    {"nfo_screen", "missing_release", KeyKind::text},
    {"nfo_screen", "missing_key", KeyKind::text},
    {"nfo_screen", "passed", KeyKind::text},
    {"nfo_screen", "passed_release", KeyKind::text},
    {"nfo_screen", "passed_key", KeyKind::text},
    {"nfo_screen", "failed", KeyKind::text},
    {"nfo_screen", "failed_release", KeyKind::text},
    {"nfo_screen", "failed_key", KeyKind::text},
    {"layout", "objects_x", KeyKind::number},
    {"layout", "objects_y", KeyKind::number},
    {"layout", "objects_size", KeyKind::number},
    {"layout", "objects_turn", KeyKind::number},
    {"layout", "top_scroll_colours", KeyKind::colours},
    {"layout", "bottom_scroll_colours", KeyKind::colours},
    {"layout", "top_scroll_speed", KeyKind::number},
    {"layout", "bottom_scroll_speed", KeyKind::number},
    {"layout", "particles", KeyKind::switch_},
    {"layout", "blobs", KeyKind::switch_},
    {"logo", "lettering", KeyKind::text},
    {"logo", "tagline", KeyKind::text},
    {"logo", "image", KeyKind::path},
    {"logo", "placement", KeyKind::text},
    {"logo", "anchor", KeyKind::text},
    {"logo", "texture", KeyKind::text},
    {"banner", "lettering", KeyKind::text},
    {"banner", "subtitle", KeyKind::text},
    {"banner", "image", KeyKind::path},
    {"banner", "placement", KeyKind::text},
    {"banner", "anchor", KeyKind::text},
    {"credits", "text", KeyKind::text},
    {"credits", "image", KeyKind::path},
    {"credits", "placement", KeyKind::text},
    {"credits", "anchor", KeyKind::text},
    {"blob", "image", KeyKind::path},
    {"blob", "placement", KeyKind::text},
    {"blob", "anchor", KeyKind::text},
    {"colours", "logo", KeyKind::colours},
    {"colours", "chrome", KeyKind::colours},
    {"colours", "credits", KeyKind::colours},
    {"colours", "gold", KeyKind::colours},
    {"colours", "scroll_font_top", KeyKind::shade},
    {"colours", "scroll_font_foot", KeyKind::shade},
    {"scroll", "greetings", KeyKind::text},
    {"scroll", "credits", KeyKind::text},
    {"nfo", "text", KeyKind::text},
    {"nfo", "file", KeyKind::path},
    {"nfo", "encoding", KeyKind::text},
    {"music", "file", KeyKind::path},
    {"music", "credit", KeyKind::text},
    {"music", "licence", KeyKind::text},
    {"object", "file", KeyKind::path},
    {"object", "close_holes", KeyKind::switch_},
};

// Walks the table in order and keeps a section the first time it is seen, so the names come out in
// the order `kit new` writes them and each only once; the check against the names found so far
// keeps a section single even if its keys did not stand together.
std::vector<std::string> section_names() {
  std::vector<std::string> names;
  for (const KnownKey& key : keys) {
    if (std::find(names.begin(), names.end(), key.section) == names.end()) names.emplace_back(key.section);
  }
  return names;
}

// The keys of one section in table order; a section with no keys in the table gives an empty list.
std::vector<std::string> key_names(std::string_view section) {
  std::vector<std::string> names;
  for (const KnownKey& key : keys) {
    if (section == key.section) names.emplace_back(key.name);
  }
  return names;
}

// The sections that have a key of this name: "[scroll]", "[logo] and [banner]".
std::string sections_with_key(std::string_view name) {
  // Collects every section holding a key of this name, each in brackets. Example "lettering":
  // [logo] and [banner] are found, so the list has two, "[banner]" is taken off as the last and
  // the rest is joined before " and [banner]"; "image" gives the first three of its four sections
  // joined, then " and [blob]".
  std::vector<std::string> sections;
  for (const KnownKey& key : keys) {
    if (name == key.name) sections.push_back(std::string("[") + key.section + "]");
  }
  // No section gives the empty string, which the callers read as "no section has this key"; one
  // section is given bare, with no "and".
  if (sections.size() < 2) return sections.empty() ? "" : sections.front();
  const std::string last = sections.back();
  sections.pop_back();
  return joined(sections) + " and " + last;
}

// "a or b" of names, each in `open` and `close`.
std::string alternatives(const std::vector<std::string>& names, const char* open, const char* close) {
  std::string words;
  // The parentheses make the right side a std::string first, so the " or " literal is added to a
  // string and not to a pointer. Example {"colours", "scroll"} with "[" and "]" gives "[colours]
  // or [scroll]".
  for (std::size_t i = 0; i < names.size(); ++i) words += (i ? " or " : "") + (open + names[i] + close);
  return words;
}

// Every name in brackets and joined, for the messages that list all of a kit's sections.
std::string bracketed_list(const std::vector<std::string>& names) {
  std::vector<std::string> bracketed;
  for (const std::string& name : names) bracketed.push_back("[" + name + "]");
  return joined(bracketed);
}

}  // namespace

// A linear search for the pair; the pointer returned points into the static table, so it stays
// valid for the program's whole run and is never freed by the caller.
const KnownKey* known_key(std::string_view section, std::string_view name) {
  const auto found = std::find_if(std::begin(keys), std::end(keys),
                                  [&](const KnownKey& key) { return section == key.section && name == key.name; });
  return found == std::end(keys) ? nullptr : found;
}

// True for any section that has at least one key in the table.
bool is_kit_section(std::string_view section) {
  return std::any_of(std::begin(keys), std::end(keys), [&](const KnownKey& key) { return section == key.section; });
}

const char* kind_words(KeyKind kind) {
  // The switch names every kind; the empty text after it is reached only by a value outside the
  // enumeration.
  switch (kind) {
    case KeyKind::text: return "text in quotes";
    case KeyKind::path: return "a file name in quotes";
    case KeyKind::colours: return "a list of colours such as [\"#141e5a\", \"#ffffff\"]";
    case KeyKind::shade: return "a whole number from 1 to 15";
    case KeyKind::number: return "a whole number";
    case KeyKind::switch_: return "true or false";
  }
  return "";
}

std::string unknown_section_words(std::string_view section) {
  // Sections close to the one written, as nearest_names finds them, are offered as a question;
  // with none close, every section is listed so the author can pick one.
  const std::vector<std::string> near = nearest_names(section, section_names());
  if (!near.empty()) return "unknown section; did you mean " + alternatives(near, "[", "]") + "?";
  return "unknown section; a kit has " + bracketed_list(section_names());
}

std::string unknown_key_words(std::string_view section, std::string_view key) {
  // Tries three answers in turn: keys of the same section close to the one written, then the
  // sections where this key does stand, then every key of the section. Example "greetings" in
  // [group]: no key of [group] is close, sections_with_key gives "[scroll]", so the words are
  // "unknown key in [group]; greetings is a key of [scroll]".
  const std::vector<std::string> near = nearest_names(key, key_names(section));
  if (!near.empty()) return "unknown key; did you mean " + alternatives(near, "", "") + "?";
  const std::string elsewhere = sections_with_key(key);
  if (!elsewhere.empty()) {
    return "unknown key in [" + std::string(section) + "]; " + std::string(key) + " is a key of " + elsewhere;
  }
  return "unknown key; [" + std::string(section) + "] has " + joined(key_names(section));
}

std::string key_before_sections_words(std::string_view key) {
  // Example "name": only [group] has it, so the author is told to put it under [group]; "image"
  // stands in four sections, so the words list them and leave the choice to the author; a key in
  // no section gets the list of all sections.
  const std::string sections = sections_with_key(key);
  if (sections.empty()) {
    return "unknown key; every key of a kit stands in a section: " + bracketed_list(section_names());
  }
  // A single section has no " and " in it, so it can be named outright as the place to move the
  // key to.
  const bool one = sections.find(" and ") == std::string::npos;
  return "stands before any [section]; " + std::string(key) + " is a key of " + sections + ": put it under " +
         (one ? sections : "the one it is for");
}

}  // namespace tools::kit
