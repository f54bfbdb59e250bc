// The sections and keys a kit may hold and what each holds, and the words for one it does not have.
#pragma once

#include <string>
#include <string_view>

namespace tools::kit {

// What a key holds: text, a file's path (relative to the kit), a list of colours, a shade 1..15, a whole
// number or a switch.
enum class KeyKind { text, path, colours, shade, number, switch_ };

struct KnownKey {
  const char* section;
  const char* name;
  KeyKind kind;
};

// The key section.name, or none when a kit has no such key.
const KnownKey* known_key(std::string_view section, std::string_view name);

bool is_kit_section(std::string_view section);

// What a kind of key holds, as the kit's author writes it: "text in quotes", "true or false".
const char* kind_words(KeyKind kind);

// Why a section is a mistake, with what it was likely meant to be: "unknown section; did you mean
// [colours]?", or the sections a kit has.
std::string unknown_section_words(std::string_view section);

// Why a key of a known section is a mistake: "unknown key; did you mean lettering?", "unknown key in
// [group]; greetings is a key of [scroll]", or the keys the section has.
std::string unknown_key_words(std::string_view section, std::string_view key);

// Why a value before the first [section] is a mistake: every key of a kit belongs to a section, so one
// written above them all is told where it belongs.
std::string key_before_sections_words(std::string_view key);

}  // namespace tools::kit
