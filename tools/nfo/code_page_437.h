// Text for the intro's NFO file: UTF-8 as text editors write it, and code page 437, the character set
// NFO files are drawn in (box drawing, blocks and shades for the art).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The code points of UTF-8 text; none when it is not valid UTF-8 (a stray byte, an overlong form, a
// surrogate), and then `bad_at`, if given, is the byte offset where it goes wrong.
std::optional<std::u32string> decode_utf8(std::string_view text, std::size_t* bad_at = nullptr);

// The UTF-8 bytes of one code point.
std::string encode_utf8(char32_t code);

// The code page 437 byte of a character, none when the code page has no place for it. Characters below
// 0x80 are their own byte; a few look-alikes (Greek beta and mu, the ohm sign) take the code page's own.
std::optional<std::uint8_t> cp437_byte(char32_t code);

// Code page 437 bytes as UTF-8 text, CR LF line ends as LF: what a text editor shows of an NFO file.
std::string utf8_of_nfo_bytes(const std::vector<std::uint8_t>& bytes);

}  // namespace tools
