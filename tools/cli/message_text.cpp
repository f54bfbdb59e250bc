// Values quoted in messages.
#include "tools/cli/message_text.h"

#include <algorithm>
#include <cstdio>

namespace tools {
namespace {

bool continues_utf8_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool plain_in_shell(char c) {
  const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return alphanumeric || std::string_view("_-./,:+=@%").find(c) != std::string_view::npos;
}

// Words longer than any name a tool offers are no slip of one: they are not measured.
constexpr std::size_t longest_word_measured = 64;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The slips between two words, letter case aside: letters left out, added or changed, and neighbours
// swapped, each one slip (the optimal string alignment distance).
std::size_t slips_between(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// A short word is near only one slip away: two slips make most short names out of most others.
std::size_t slips_allowed(std::string_view word) { return word.size() < 5 ? 1 : 2; }

}  // namespace

std::string cut_for_message(std::string_view text, std::size_t most) {
  std::string shown;
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size(); ++characters) {
    if (characters == most) return shown + "…";
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < ' ' || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
      ++at;
      continue;
    }
    const std::size_t start = at++;
    while (at < text.size() && continues_utf8_character(text[at])) ++at;
    shown.append(text.substr(start, at - start));
  }
  return shown;
}

std::string quoted_for_message(std::string_view text, std::size_t most) {
  std::string quoted = "'";
  quoted += cut_for_message(text, most);
  quoted += '\'';
  return quoted;
}

std::string shell_quoted(std::string_view word) {
  if (!word.empty() && std::all_of(word.begin(), word.end(), plain_in_shell)) return std::string(word);
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

std::vector<std::string> nearest_names(std::string_view word, const std::vector<std::string>& names) {
  if (word.size() > longest_word_measured) return {};
  std::size_t fewest = slips_allowed(word) + 1;
  std::vector<std::string> nearest;
  for (const std::string& name : names) {
    const std::size_t slips = slips_between(word, name);
    if (slips < fewest) {
      fewest = slips;
      nearest.clear();
    }
    if (slips == fewest) nearest.push_back(name);
  }
  return nearest;
}

}  // namespace tools
